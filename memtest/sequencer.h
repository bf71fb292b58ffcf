// The whole memory test: runs over banks and patterns, chip states, error
// totals and the step counters of the progress panel.
#ifndef MEMTEST_SEQUENCER_H
#define MEMTEST_SEQUENCER_H

#include <stdint.h>

typedef uint16_t ChipState;
enum {
    CHIP_EMPTY = 0,
    CHIP_INSTALLED = 1,
    CHIP_TESTING = 2,
    CHIP_PASSED = 3,
    CHIP_FAILED = 4
};

enum { STEPS_PER_BANK_RUN = 320 };

extern ChipState chip_state[8];
extern int32_t bank_errors[8];
extern int32_t steps_total;
extern int32_t steps_done;

// Tests every installed bank `runs` times; the grand total of mismatching
// bytes, or -1 when the user pressed ESC.
int32_t test_run_all(int16_t runs);

#endif
