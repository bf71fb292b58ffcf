// The two bank tests: a constant fill pattern and the address-XOR-data
// pattern, each written to all 32 pages of a bank and read back.
#ifndef MEMTEST_BANK_TESTS_H
#define MEMTEST_BANK_TESTS_H

#include <stdint.h>

#include "card/card.h"

enum { PATTERN_COUNT = 4 };
extern const uint8_t PATTERNS[PATTERN_COUNT];

// A bank's tests in one run: a fill pass for each pattern, then the
// address-XOR-data pass. Each pass writes every page of the bank, then
// reads every page back, one progress step a page and phase.
enum {
    BANK_TEST_COUNT = PATTERN_COUNT + 1,
    PASS_PHASES = 2,
    STEPS_PER_TEST = PASS_PHASES * BANK_PAGES
};

// The byte the address-XOR-data test writes at absolute page `page`, offset `off`.
uint8_t test_addr_data_byte(uint16_t page, uint16_t off);

// Mismatching bytes of one fill-pattern pass over `bank`, or -1 on ESC.
int32_t test_pattern_bank(int16_t bank, uint8_t pattern, int16_t run, int16_t runs);
// Mismatching bytes of one address-XOR-data pass over `bank`, or -1 on ESC.
int32_t test_addr_data_bank(int16_t bank, int16_t run, int16_t runs);

#endif
