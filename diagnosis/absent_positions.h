// What the positions the bank mask calls absent showed: a fitted chip the
// mask hides, or a position that answers (holds the bus, or whose byte
// landed in a fitted bank), read through the shared data lines as the
// data-line stage found them.
#ifndef DIAGNOSIS_ABSENT_POSITIONS_H
#define DIAGNOSIS_ABSENT_POSITIONS_H

#include <stdint.h>

#include "diagnosis/line_fault.h"

// The banks the mask hides, one bit each.
uint8_t explain_hidden(void);
// Whether the absent position of `bank` read as nothing there: 0xFF
// through the shared data lines.
int absent_reads_empty(int bank, const LineFault& bus);
// The absent positions that hold the bus or whose byte landed elsewhere.
uint8_t explain_absent_answers(const LineFault& bus);

#endif
