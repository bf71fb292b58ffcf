// The window stage of the diagnosis: banks whose passes went wrong while
// their probes, made after the last run, found their lines good: what was
// wrong came and went.
#ifndef DIAGNOSIS_WINDOWS_H
#define DIAGNOSIS_WINDOWS_H

#include <stdint.h>

#include "diagnosis/address_lines.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/selection.h"

// The intermittent banks, one bit each; `cells`: the banks with a bad cell.
uint8_t explain_windows(const DataLineFindings& data, const SelectFindings& select,
                        const AddressFindings& address, uint8_t cells);

#endif
