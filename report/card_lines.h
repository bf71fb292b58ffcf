// The card-level lines of the report: what the evidence of all banks
// together blames on a part the banks share.
#ifndef REPORT_CARD_LINES_H
#define REPORT_CARD_LINES_H

// Prints the card-level lines and an empty line after them, or nothing when
// no part of the card as a whole is to blame.
void report_card_lines(void);

#endif
