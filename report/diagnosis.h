// The diagnosis that names the failing part: the card-level lines, which put
// the evidence of all banks together, and the bank rows that replace the
// fault table's where its row would send the technician to the wrong place.
#ifndef REPORT_DIAGNOSIS_H
#define REPORT_DIAGNOSIS_H

#include "memtest/fault.h"

// Works out the card-level findings from every bank's record and evidence;
// before the other two.
void diagnosis_prepare(void);
// Prints the card-level lines and an empty line after them, or nothing when
// no part of the card as a whole is to blame.
void diagnosis_print_card(void);
// Prints the bank's diagnosis when the evidence names its part better than
// the fault table's row does; 0 (nothing printed) when that row is right.
int diagnosis_print_bank(int bank, const BankFault& f);

#endif
