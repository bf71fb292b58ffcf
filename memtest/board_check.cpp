// The card-wide check. The bank tests write and verify each bank on its
// own, so a fault that sends a bank's cycles to another chip, or lets a
// second chip take them as well, never shows there: both chips hold the
// same data. Here every bank gets its own bytes before any is read back,
// first from bank 0 up, then from bank 7 down, so whichever of two banks
// that share a cell is written last, the other reads the wrong byte.
//
// Nothing is restored afterwards: the next run writes every byte of a bank
// before it reads one, and a failed bank is never read again.
#include "memtest/board_check.h"

#include "card/card.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "platform/platform.h"

const uint8_t BOARD_WALK[BOARD_WALK_PAGES] = {0, 1, 2, 4, 8, 16};

const uint8_t BOARD_SIGNATURES[8][BOARD_WALK_PAGES] = {
    {0x0F, 0x17, 0x1B, 0x1D, 0x1E, 0x27}, {0x2B, 0x2D, 0x2E, 0x33, 0x35, 0x36},
    {0x39, 0x3A, 0x3C, 0x47, 0x4B, 0x4D}, {0x4E, 0x53, 0x55, 0x56, 0x59, 0x5A},
    {0x5C, 0x63, 0x65, 0x66, 0x69, 0x6A}, {0x6C, 0x71, 0x72, 0x74, 0x78, 0x87},
    {0x8B, 0x8D, 0x8E, 0x93, 0x95, 0x96}, {0x99, 0x9A, 0x9C, 0xA3, 0xA5, 0xA6},
};

static uint8_t walk_page(int bank, int slot) {
    return (uint8_t)(bank * BANK_PAGES + BOARD_WALK[slot]);
}

// The other installed banks whose signature a wrong byte of `bank` shows:
// alone, from any walk page (the cycle went to that chip, perhaps to
// another page of it), or ANDed or ORed with this bank's own from the same
// walk page (both chips drove the bus at the same address).
static uint8_t banks_seen(int bank, int slot, uint8_t got) {
    uint8_t mine = BOARD_SIGNATURES[bank][slot];
    uint8_t seen = 0;
    for (int other = 0; other < 8; other++) {
        if (other == bank || chip_state[other] == CHIP_EMPTY) continue;
        uint8_t theirs = BOARD_SIGNATURES[other][slot];
        int found = got == (uint8_t)(mine & theirs) || got == (uint8_t)(mine | theirs);
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            if (got == BOARD_SIGNATURES[other][k]) found = 1;
        if (found) seen |= (uint8_t)(1 << other);
    }
    return seen;
}

// Bank number `i` of the pass: from 0 up, or from 7 down.
static int pass_bank(int i, int descending) { return descending ? 7 - i : i; }
static int pass_slot(int i, int descending) { return descending ? BOARD_WALK_PAGES - 1 - i : i; }

static void write_signatures(uint16_t seg, int descending) {
    for (int i = 0; i < 8; i++) {
        int bank = pass_bank(i, descending);
        if (chip_state[bank] == CHIP_EMPTY) continue;
        for (int j = 0; j < BOARD_WALK_PAGES; j++) {
            int slot = pass_slot(j, descending);
            card_select_page(walk_page(bank, slot));
            plat_poke(seg, 0, BOARD_SIGNATURES[bank][slot]);
        }
    }
}

static int32_t verify_signatures(uint16_t seg, int descending, int32_t errors[8]) {
    int32_t total = 0;
    for (int i = 0; i < 8; i++) {
        int bank = pass_bank(i, descending);
        if (chip_state[bank] == CHIP_EMPTY || chip_state[bank] == CHIP_FAILED) continue;
        for (int j = 0; j < BOARD_WALK_PAGES; j++) {
            int slot = pass_slot(j, descending);
            uint8_t page = walk_page(bank, slot);
            uint8_t want = BOARD_SIGNATURES[bank][slot];
            card_select_page(page);
            uint8_t got = plat_peek(seg, 0);
            if (got == want) continue;
            errors[bank]++;
            total++;
            fault_note_board((uint16_t)bank, page, 0, want, got, banks_seen(bank, slot, got));
        }
    }
    return total;
}

int32_t test_board_check(int32_t errors[8]) {
    uint16_t seg = card_info.frame_seg;
    int32_t total = 0;
    for (int descending = 0; descending < 2; descending++) {
        write_signatures(seg, descending);
        total += verify_signatures(seg, descending, errors);
    }
    return total;
}
