// The diagnosis: the evidence of the test explained by the fewest faults,
// stage by stage, each taking what the earlier ones found: the banks with a
// bad cell, the shared data lines and each chip's remainder, the card-wide
// check read through a stuck data line, the bank selection and the banks
// it sends to other chips, the address lines, the bad cells behind the
// shared faults, the faults that came and went. The report prints what it
// found.
#ifndef DIAGNOSIS_EXPLANATION_H
#define DIAGNOSIS_EXPLANATION_H

#include <stdint.h>

#include "diagnosis/address_lines.h"
#include "diagnosis/cells_behind.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/decoded_elsewhere.h"
#include "diagnosis/selection.h"
#include "diagnosis/windows.h"

struct Explanation {
    uint8_t few_errors;  // banks with a bad cell (too few wrong bytes for a line)
    uint8_t hidden;      // banks the mask hides
    uint8_t dip_wrong;   // switches that disagree (bit n: DIP n + 1)
    DataLineFindings data;
    CheckLineFindings check;
    uint8_t absent_answers;  // absent positions that hold the bus or land elsewhere
    SelectFindings select;
    ElsewhereFindings elsewhere;
    AddressFindings address;
    CellsBehindFindings cells_behind;
    WindowFindings windows;
};

extern Explanation explanation;

// Works out the explanation from every bank's record and evidence.
void explain_evidence(void);

#endif
