// The card-wide check. The bank tests write and verify each bank on its
// own, so a fault that sends a bank's cycles to another chip, or lets a
// second chip take them as well, never shows there: both chips hold the
// same data. Here every bank gets its own bytes before any is read back,
// first from bank 0 up, then from bank 7 down, so whichever of two banks
// that share a cell is written last, the other reads the wrong byte.
//
// Within a bank, distinct bytes at offsets 0, 1, 2, 4, ... 0x2000 of its
// first page and at its pages 1, 2, 4, 8 and 16, all written before any is
// read back, walk each of the chip's address lines A0-A18: a line stuck,
// open or bridged makes two of these addresses one cell, and the byte read
// at one of them names the other, and so the line or the pair of lines.
//
// Nothing is restored afterwards: the next run writes every byte of a bank
// before it reads one, and a failed bank is read again only by the walk that
// gathers evidence for the diagnosis after the test.
#include "memtest/board_check.h"

#include "card/card.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "platform/platform.h"

const uint8_t BOARD_WALK[BOARD_WALK_PAGES] = {0, 1, 2, 4, 8, 16};

const uint8_t BOARD_SIGNATURES[BANK_COUNT][BOARD_WALK_PAGES] = {
    {0x0F, 0x17, 0x1B, 0x1D, 0x1E, 0x27}, {0x2B, 0x2D, 0x2E, 0x33, 0x35, 0x36},
    {0x39, 0x3A, 0x3C, 0x47, 0x4B, 0x4D}, {0x4E, 0x53, 0x55, 0x56, 0x59, 0x5A},
    {0x5C, 0x63, 0x65, 0x66, 0x69, 0x6A}, {0x6C, 0x71, 0x72, 0x74, 0x78, 0x87},
    {0x8B, 0x8D, 0x8E, 0x93, 0x95, 0x96}, {0x99, 0x9A, 0x9C, 0xA3, 0xA5, 0xA6},
};

// Three bits set in each: never a page signature, so a byte read at a walk
// offset is told from one read at a walk page. Every bank writes the same
// ones, so chips that take each other's cycles agree here.
const uint8_t OFFSET_SIGNATURES[OFFSET_WALK_LINES] = {0x07, 0x0B, 0x0D, 0x0E, 0x13, 0x15, 0x16,
                                                      0x19, 0x1A, 0x1C, 0x23, 0x25, 0x26, 0x29};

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
    for (int other = 0; other < BANK_COUNT; other++) {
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
static int pass_bank(int i, int descending) { return descending ? BANK_COUNT - 1 - i : i; }
static int pass_slot(int i, int descending) { return descending ? BOARD_WALK_PAGES - 1 - i : i; }

// The chip address lines that two walk addresses differ in: the offset
// lines A0-A13, the within-bank page bits as A14-A18.
static uint32_t lines_between(uint32_t a, uint32_t b) { return a ^ b; }

static uint32_t walk_slot_address(int slot) { return (uint32_t)BOARD_WALK[slot] << 14; }

// The lines a wrong byte read at `address` (inside the bank) names when it
// is the byte of another walk address of the same bank.
static uint32_t aliased_lines(int bank, uint32_t address, uint8_t got) {
    uint32_t lines = 0;
    for (int slot = 0; slot < BOARD_WALK_PAGES; slot++)
        if (got == BOARD_SIGNATURES[bank][slot])
            lines |= lines_between(address, walk_slot_address(slot));
    for (int n = 0; n < OFFSET_WALK_LINES; n++)
        if (got == OFFSET_SIGNATURES[n]) lines |= lines_between(address, 1u << n);
    return lines;
}

// The other installed banks whose signature, from any walk page, a wrong
// byte is: that bank's cycle alone reached this bank's cell.
static uint8_t banks_alone(int bank, uint8_t got) {
    uint8_t alone = 0;
    for (int other = 0; other < BANK_COUNT; other++) {
        if (other == bank || chip_state[other] == CHIP_EMPTY) continue;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            if (got == BOARD_SIGNATURES[other][k]) alone |= (uint8_t)(1u << other);
    }
    return alone;
}

static void write_offsets(uint16_t seg) {
    for (int n = 0; n < OFFSET_WALK_LINES; n++)
        plat_poke(seg, (uint16_t)(1u << n), OFFSET_SIGNATURES[n]);
}

static void write_signatures(uint16_t seg, int descending, int offsets) {
    for (int i = 0; i < BANK_COUNT; i++) {
        int bank = pass_bank(i, descending);
        if (chip_state[bank] == CHIP_EMPTY) continue;
        for (int j = 0; j < BOARD_WALK_PAGES; j++) {
            int slot = pass_slot(j, descending);
            card_select_page(walk_page(bank, slot));
            plat_poke(seg, 0, BOARD_SIGNATURES[bank][slot]);
            if (slot == 0 && offsets) write_offsets(seg);
        }
    }
}

// How the wrong bytes read back are taken: as errors of the bank (which
// then fails), or only as evidence of aliased address lines.
struct WalkRead {
    uint16_t seg;
    int32_t* errors;  // null: evidence only
    int32_t total;
};

static uint8_t banks_alone(int bank, uint8_t got);

static void wrong_byte(WalkRead* r, int bank, uint8_t page, uint16_t off, uint8_t want, uint8_t got,
                       uint8_t seen) {
    uint32_t address = (uint32_t)(page % BANK_PAGES) << 14 | off;
    uint32_t lines = aliased_lines(bank, address, got);
    bank_evidence[bank].alias_lines |= lines;
    if (!r->errors) bank_evidence[bank].walk_lines |= lines;
    // Only a walk page's byte can be another bank's signature: a byte read
    // at a walk offset that looks like one is a bad cell's.
    uint8_t alone = off == 0 ? banks_alone(bank, got) : 0;
    if (!r->errors) {
        bank_evidence[bank].walk_banks |= alone;
        return;
    }
    bank_evidence[bank].alone_banks |= alone;
    r->errors[bank]++;
    r->total++;
    fault_note_board((uint16_t)bank, page, off, want, got, seen);
}

static void read_offsets(WalkRead* r, int bank, uint8_t page) {
    for (int n = 0; n < OFFSET_WALK_LINES; n++) {
        uint16_t off = (uint16_t)(1u << n);
        uint8_t got = plat_peek(r->seg, off);
        if (got != OFFSET_SIGNATURES[n])
            wrong_byte(r, bank, page, off, OFFSET_SIGNATURES[n], got, 0);
    }
}

static void read_signatures(WalkRead* r, int descending, int offsets, int failed_too) {
    for (int i = 0; i < BANK_COUNT; i++) {
        int bank = pass_bank(i, descending);
        if (chip_state[bank] == CHIP_EMPTY) continue;
        if (chip_state[bank] == CHIP_FAILED && !failed_too) continue;
        for (int j = 0; j < BOARD_WALK_PAGES; j++) {
            int slot = pass_slot(j, descending);
            uint8_t page = walk_page(bank, slot);
            uint8_t want = BOARD_SIGNATURES[bank][slot];
            card_select_page(page);
            uint8_t got = plat_peek(r->seg, 0);
            if (got != want) wrong_byte(r, bank, page, 0, want, got, banks_seen(bank, slot, got));
            if (slot == 0 && offsets) read_offsets(r, bank, page);
        }
    }
}

// The offsets are walked in the ascending pass only: two addresses that are
// one cell show in either order, and the descending pass is there for the
// banks that share cells.
int32_t test_board_check(int32_t errors[BANK_COUNT]) {
    WalkRead r = {card_info.frame_seg, errors, 0};
    for (int descending = 0; descending < 2; descending++) {
        write_signatures(r.seg, descending, !descending);
        read_signatures(&r, descending, !descending, 0);
    }
    return r.total;
}

void test_board_walk_evidence(void) {
    WalkRead r = {card_info.frame_seg, nullptr, 0};
    write_signatures(r.seg, 0, 1);
    read_signatures(&r, 0, 1, 1);
}
