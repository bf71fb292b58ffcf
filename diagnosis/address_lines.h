// The address-line stage of the diagnosis: what every bank that drives the
// bus saw aliased in the card-wide walk is the shared frame-offset lines or
// the page register's within-bank bits; the rest is each chip's own.
#ifndef DIAGNOSIS_ADDRESS_LINES_H
#define DIAGNOSIS_ADDRESS_LINES_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/selection.h"

// Address lines as bits: A0-A13 the frame-offset lines, A14-A18 page bits 0-4.
struct AddressFindings {
    uint32_t shared_lines;
    // Page lines every bank saw aliased that the bank selection makes one
    // cell in each: shared like the lines above, but no fault of their own.
    uint32_t selected_lines;
    uint32_t chip_lines[BANK_COUNT];
};

// `data`: through bad data lines every walk byte reads wrong, which is no
// alias; `select`: page lines the bank selection makes one cell are its;
// `cells`: the banks with a bad cell.
void explain_address_lines(const DataLineFindings& data, const SelectFindings& select,
                           uint8_t cells, AddressFindings* found);

#endif
