// The first stage of the diagnosis: the banks whose wrong bytes are too few
// for a line, or all at one address: a bad cell, not a line, whatever a
// probe at that cell read. The later stages leave these banks out.
#ifndef DIAGNOSIS_CELLS_H
#define DIAGNOSIS_CELLS_H

#include <stdint.h>

enum {
    // Fewer wrong bytes than this in a bank's passes cannot come from a
    // line: a stuck data line or an address line gives thousands.
    LINE_FAULT_ERRORS = 64
};

// The banks with a bad cell, one bit each.
uint8_t explain_cells(void);

#endif
