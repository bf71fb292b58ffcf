// What the positions the bank mask calls absent showed: a fitted chip the
// mask hides, or a position that answers (holds the bus, or whose byte
// landed in a fitted bank), read through the shared data lines as the
// data-line stage found them.
#ifndef DIAGNOSIS_ABSENT_POSITIONS_H
#define DIAGNOSIS_ABSENT_POSITIONS_H

#include <stdint.h>

#include "diagnosis/data_lines.h"
#include "diagnosis/line_fault.h"

// The banks the mask hides, one bit each.
uint8_t explain_hidden(void);
// Whether the absent position of `bank` read as nothing there: 0xFF
// through the shared data lines.
int absent_reads_empty(int bank, const LineFault& bus);
// The absent positions that hold the bus or whose byte landed elsewhere.
uint8_t explain_absent_answers(const LineFault& bus);
// The fitted banks an absent position's probe byte may have held in
// through that chip's own stuck pins: every absent position that answered
// read the same byte, the probe byte through those pins. 0 for none.
uint8_t absent_through_pins(int bank, const DataLineFindings& data);

#endif
