// The memory test's shared records: each bank's chip state, error count
// and first-fault record, and the step counters of the progress panel.
// Data only, so that the card's identification (which resets them), the
// picture and the report can take them without the test that keeps them:
// the one header of memtest/ that the folders below it may include.
#ifndef MEMTEST_TEST_STATE_H
#define MEMTEST_TEST_STATE_H

#include <stdint.h>

#include "card/geometry.h"

typedef uint16_t ChipState;
enum { CHIP_EMPTY = 0, CHIP_INSTALLED = 1, CHIP_TESTING = 2, CHIP_PASSED = 3, CHIP_FAILED = 4 };

extern ChipState chip_state[BANK_COUNT];
extern int32_t bank_errors[BANK_COUNT];
extern int32_t steps_total;
extern int32_t steps_done;

// Each bank's first wrong byte and the bits of every wrong byte.
struct BankFault {
    uint16_t valid;
    uint16_t first_page;
    uint16_t first_offset;
    uint8_t first_wrote;
    uint8_t first_read;
    uint8_t and_acc;
    uint8_t or_acc;
    uint8_t bad_acc;
    // 1 when the bank's wrong bytes came from the card-wide check, which
    // reads only banks that passed their own tests; 0 when from those.
    uint8_t board_check;
    // Bit n set: bank n's signature showed in a wrong byte of the check.
    uint8_t seen_banks;
    // 1 once a wrong byte lay at another page or offset than the first.
    uint8_t other_cells;
};

extern BankFault bank_faults[BANK_COUNT];

#endif
