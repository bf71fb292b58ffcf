// The per-bank record of the first fault and of the bits seen wrong.
#ifndef MEMTEST_FAULT_H
#define MEMTEST_FAULT_H

#include <stdint.h>

#include "card/card.h"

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

// Notes one mismatching byte of `bank`: the first one in full, every one in
// the AND, OR and bad-bit masks.
void fault_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read);
// The same for a wrong byte of the card-wide check, which also names the
// other banks whose signature it showed (`seen`, one bit per bank).
void fault_note_board(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read,
                      uint8_t seen);

// The masks of a run of further mismatching bytes of one bank, gathered in
// one register while a page is read on, so that a faulty page costs no
// memory traffic a byte: each wrong byte ORs in the byte read (bits 0-7),
// its complement (bits 8-15), its wrong bits (bits 16-23) and their
// complement (bits 24-31). The result holds the OR of the bytes read, the
// complement of their AND, the OR of their wrong bits and the complement
// of the AND of those. A run starts at FAULT_GATHER_NONE.
typedef uint32_t FaultGather;
enum : uint32_t { FAULT_GATHER_NONE = 0 };

// Adds one wrong byte: `read` where `want` was written. Inline, so that the
// loop that reads on keeps the run in a register.
inline FaultGather fault_gather(FaultGather run, uint8_t read, uint8_t want) {
    return run | (((uint32_t)read * 0x0101u ^ 0xFF00u) |
                  ((uint32_t)(uint8_t)(read ^ want) * 0x0101u ^ 0xFF00u) << 16);
}

// The offsets of the same run of wrong bytes, gathered beside their masks:
// each ORs in its offset in the page (bits 0-13) and the offset's
// complement (bits 16-29), so that the result holds the OR of the offsets
// and the complement of their AND. A run starts at FAULT_PLACES_NONE.
typedef uint32_t FaultPlaces;
enum : uint32_t { FAULT_PLACES_NONE = 0, FAULT_OFFSET_BITS = 0x3FFF };

inline FaultPlaces fault_place(FaultPlaces places, unsigned off) {
    return places | (uint32_t)off | (uint32_t)(off ^ FAULT_OFFSET_BITS) << 16;
}

// Widens the masks of `bank`, which already holds its first fault, by a
// gathered run and its offsets: the record comes out as if each byte had
// been noted.
void fault_widen(uint16_t bank, FaultGather run, FaultPlaces places);

#endif
