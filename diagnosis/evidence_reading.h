// How the stages of the diagnosis read the test's evidence: which banks are
// fitted and were probed, and how many wrong bytes their own tests found.
#ifndef DIAGNOSIS_EVIDENCE_READING_H
#define DIAGNOSIS_EVIDENCE_READING_H

#include <stdint.h>

#include "memtest/evidence.h"
#include "memtest/test_state.h"

inline int diagnosis_fitted(int bank) { return chip_state[bank] != CHIP_EMPTY; }

// Fitted, and its data lines probed after the test.
inline int diagnosis_probed(int bank) {
    return diagnosis_fitted(bank) && bank_evidence[bank].data_seen != DATA_NOT_PROBED;
}

// The fitted banks, one bit each.
uint8_t diagnosis_installed(void);
// The wrong bytes of the bank's own tests, the card-wide check left out.
int32_t diagnosis_own_errors(int bank);
// The pages of the bank its own tests found wrong, bit n for page n.
uint32_t diagnosis_wrong_pages(int bank);
int diagnosis_bit_count(uint32_t v);

#endif
