// The memory test's shared records: each bank's chip state and error
// count and the step counters of the progress panel. Data only, so that
// the card, the picture and the report can read them without the
// sequencer that keeps them.
#ifndef MEMTEST_TEST_STATE_H
#define MEMTEST_TEST_STATE_H

#include <stdint.h>

#include "card/card.h"

typedef uint16_t ChipState;
enum { CHIP_EMPTY = 0, CHIP_INSTALLED = 1, CHIP_TESTING = 2, CHIP_PASSED = 3, CHIP_FAILED = 4 };

extern ChipState chip_state[BANK_COUNT];
extern int32_t bank_errors[BANK_COUNT];
extern int32_t steps_total;
extern int32_t steps_done;

#endif
