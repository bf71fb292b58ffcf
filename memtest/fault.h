// The per-bank record of the first fault and of the bits seen wrong.
#ifndef MEMTEST_FAULT_H
#define MEMTEST_FAULT_H

#include <stdint.h>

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
    uint8_t board_banks;
};

extern BankFault bank_faults[8];

// Notes one mismatching byte of `bank`: the first one in full, every one in
// the AND, OR and bad-bit masks.
void fault_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read);
// The same for a wrong byte of the card-wide check, which also names the
// other banks whose signature it showed (`seen`, one bit per bank).
void fault_note_board(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read,
                      uint8_t seen);

// Widens the masks of `bank`, which already holds its first fault, by what
// a run of further mismatching bytes gathered: the AND and the OR of the
// bytes read and the OR of their wrong bits.
void fault_widen(uint16_t bank, uint8_t and_read, uint8_t or_read, uint8_t bad_bits);

#endif
