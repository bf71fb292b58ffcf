// The diagnosis of one bank block: one ordered table of rows, walked once,
// the first that matches prints.
#ifndef REPORT_BANK_ROWS_H
#define REPORT_BANK_ROWS_H

void report_bank_diagnosis(int bank);

// Whether the bank's block names a chip, a line or a pin (not one cell, nor
// a fault it cannot place): 0 for a bank without a block.
int report_bank_names_part(int bank);

#endif
