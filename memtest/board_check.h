// The card-wide check after each run: a signature byte at offset 0 of six
// pages of every installed bank, written in one order and read back, then
// in the other, so that two banks that answer as one are seen; and bytes at
// offsets 1 to 0x2000 of each bank's first page, so that two addresses of a
// chip that are one cell are seen.
#ifndef MEMTEST_BOARD_CHECK_H
#define MEMTEST_BOARD_CHECK_H

#include <stdint.h>

#include "card/card.h"

enum { BOARD_WALK_PAGES = 6, OFFSET_WALK_LINES = 14 };

// The pages of a bank the check uses, within the bank: page 0 and one page
// for each within-bank bit of the page register.
extern const uint8_t BOARD_WALK[BOARD_WALK_PAGES];
// The signature of each bank at each walk page: four bits set in each, all
// different, so that no one is a bit-subset of another and two of them
// driven at once, ANDed or ORed, match neither.
extern const uint8_t BOARD_SIGNATURES[BANK_COUNT][BOARD_WALK_PAGES];

// The byte written at offset 1 << n of each bank's first page: a walk of
// the chip's address line An.
extern const uint8_t OFFSET_SIGNATURES[OFFSET_WALK_LINES];

// Writes the signatures of every installed bank and reads back those of
// every bank not yet failed, in ascending and then in descending order.
// Adds each bank's wrong bytes to `errors` (one entry per bank) and hands
// each to the fault record; the total of wrong bytes.
int32_t test_board_check(int32_t errors[BANK_COUNT]);
// The same walk, ascending, over every installed bank, failed or not, for
// the diagnosis only: records the address lines it saw aliased in
// bank_evidence and counts nothing.
void test_board_walk_evidence(void);

#endif
