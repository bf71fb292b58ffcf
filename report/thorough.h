// The thorough test's part of the fault report.
#ifndef REPORT_THOROUGH_H
#define REPORT_THOROUGH_H

// When the thorough test ran to its end: its heading line, then a block for
// every bank in which it found wrong bytes, naming the cells at fault.
void report_print_thorough(void);

#endif
