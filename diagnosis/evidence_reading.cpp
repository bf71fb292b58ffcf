// How the stages of the diagnosis read the test's evidence.
#include "diagnosis/evidence_reading.h"

#include "card/card.h"

// Folds chip states and per-pass evidence into bank masks, page masks and totals, with loops that
// stop short of PASS_BOARD_CHECK.
uint8_t diagnosis_installed(void) {
    uint8_t banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (diagnosis_fitted(bank)) banks |= (uint8_t)(1u << bank);
    return banks;
}

int32_t diagnosis_own_errors(int bank) {
    int32_t errors = 0;
    for (int p = 0; p < PASS_BOARD_CHECK; p++) errors += bank_evidence[bank].pass[p].count;
    return errors;
}

uint32_t diagnosis_wrong_pages(int bank) {
    uint32_t pages = 0;
    for (int p = 0; p < PASS_BOARD_CHECK; p++) pages |= bank_evidence[bank].pass[p].pages;
    return pages;
}

int diagnosis_bit_count(uint32_t v) {
    int n = 0;
    // Each step clears the lowest set bit: 0x28 becomes 0x20, then 0, giving 2.
    for (; v; v &= v - 1) n++;
    return n;
}
