// The whole memory test: runs over banks and patterns, keeping the shared
// records of memtest/test_state.h.
#ifndef MEMTEST_SEQUENCER_H
#define MEMTEST_SEQUENCER_H

#include <stdint.h>

#include "memtest/bank_tests.h"

// The progress steps of one bank in one run: every page of every test,
// written and read.
enum { STEPS_PER_BANK_RUN = BANK_TEST_COUNT * STEPS_PER_TEST };

// Tests every installed bank `runs` times; the grand total of mismatching
// bytes, or -1 when the user pressed ESC.
int32_t test_run_all(int16_t runs);

#endif
