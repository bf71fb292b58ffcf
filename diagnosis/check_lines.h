// The card-wide check read through stuck data lines: banks whose wrong
// bytes of the check all differ from what was written in one data line, the
// same way (or in one of two lines that read alike), while the walk after
// the test read them right. Those bytes are
// no meeting of banks, whatever other bank's signature they look like: a
// shared data line stuck while the check ran (or one chip's pin).
#ifndef DIAGNOSIS_CHECK_LINES_H
#define DIAGNOSIS_CHECK_LINES_H

#include <stdint.h>

#include "diagnosis/data_lines.h"
#include "diagnosis/line_fault.h"

struct CheckLineFindings {
    uint8_t banks;    // the banks whose check bytes read so, one bit each
    LineFault lines;  // the line, stuck, or two bridged
};

// `data`: through bad shared data lines every byte reads wrong anyway.
void explain_check_lines(const DataLineFindings& data, CheckLineFindings* found);

#endif
