// The data-line stage of the diagnosis: the shared data-line fault (from
// the catalogue) that, with the fewest faults of each chip's own pins
// behind it, gives exactly the bytes every bank's data-line probe read.
#ifndef DIAGNOSIS_DATA_LINES_H
#define DIAGNOSIS_DATA_LINES_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/line_fault.h"

struct DataLineFindings {
    LineFault bus;                   // the shared data lines
    uint8_t driving;                 // banks whose probe was more than one byte
    LineFault chip[BANK_COUNT];      // each chip's own remainder
    uint8_t beyond_bus[BANK_COUNT];  // bits a bank read wrong that the shared fault cannot
};

// `cells`: the banks with a bad cell (explain_cells), whose probes are left
// out.
void explain_data_lines(uint8_t cells, DataLineFindings* found);

#endif
