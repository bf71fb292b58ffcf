// The diagnosis of one bank block: one ordered table of rows, walked once,
// the first that matches prints.
#ifndef REPORT_BANK_ROWS_H
#define REPORT_BANK_ROWS_H

void report_bank_diagnosis(int bank);

#endif
