// Bad cells behind faults the banks share. A bank whose wrong bytes the
// shared data or address lines explain, but which also went wrong in a pass
// those lines cannot spoil (a data line stuck low spoils no byte of the 0x00
// pass, a frame-offset line no fill pass), has cells of its own there, where
// that pass first went wrong. Behind a chip enable that is always active,
// every bank's cycles reach that chip too, so its bad cell shows in every
// bank at the same place: the cell is that chip's.
#ifndef DIAGNOSIS_CELLS_BEHIND_H
#define DIAGNOSIS_CELLS_BEHIND_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/address_lines.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/decoded_elsewhere.h"
#include "diagnosis/selection.h"

struct CellBehind {
    uint8_t chip;     // the bank whose chip holds the cell
    uint8_t page;     // absolute page number, chip x 32 + page
    uint16_t offset;  // in the page
    uint8_t bits;     // the bits that went wrong there
};

struct CellsBehindFindings {
    uint8_t banks;  // the banks whose records show such a cell, one bit each
    CellBehind cell[BANK_COUNT];
};

// `cells`: the banks whose wrong bytes are a bad cell's on their own.
// `elsewhere`: the banks whose own chips went wrong where the bank
// selection leaves their pages right.
void explain_cells_behind(const DataLineFindings& data, const SelectFindings& select,
                          const ElsewhereFindings& elsewhere, const AddressFindings& address,
                          uint8_t cells, CellsBehindFindings* found);

#endif
