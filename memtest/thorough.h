// The thorough test (/T): a marching test over every bank, each element
// across the whole card before the next, with two pauses for cells that
// lose their value over time and three more data backgrounds for faults
// between the bits of one byte; and what it found, for the report.
#ifndef MEMTEST_THOROUGH_H
#define MEMTEST_THOROUGH_H

#include <stdint.h>

#include "memtest/march.h"
#include "memtest/thorough_record.h"

// Runs the thorough test over every installed bank, with pauses of
// `pause_seconds` (0: none): a bank that failed the runs is tested too, so
// that what the test finds stands on its own, and keeps its failed chip;
// every other bank's chip is testing while it runs and passed or failed
// after (also after ESC, as far as the march had come). The wrong reads in
// all, or -1 on ESC.
int32_t test_thorough(int16_t pause_seconds);

#endif
