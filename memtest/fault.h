// Noting the wrong bytes of a bank in its record of the first fault and of
// the bits seen wrong (bank_faults, memtest/test_state.h).
#ifndef MEMTEST_FAULT_H
#define MEMTEST_FAULT_H

#include <stdint.h>

#include "memtest/fault_gather.h"
#include "memtest/test_state.h"

// Notes one mismatching byte of `bank`: the first one in full, every one in
// the AND, OR and bad-bit masks.
void fault_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read);
// The same for a wrong byte of the card-wide check, which also names the
// other banks whose signature it showed (`seen`, one bit per bank).
void fault_note_board(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read,
                      uint8_t seen);

// Widens the masks of `bank`, which already holds its first fault, by a
// gathered run and its offsets: the record comes out as if each byte had
// been noted.
void fault_widen(uint16_t bank, FaultGather run, FaultPlaces places);

#endif
