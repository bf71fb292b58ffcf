// The bank tests: all 32 pages of a bank are written before the first is
// read back, so a write that lands elsewhere is caught where it landed.
#include "memtest/bank_tests.h"

#include "card/card.h"
#include "memtest/fault.h"
#include "memtest/keyboard.h"
#include "memtest/sequencer.h"
#include "platform/libc.h"
#include "platform/platform.h"
#include "view/progress.h"

const uint8_t PATTERNS[PATTERN_COUNT] = {0x00, 0xFF, 0x55, 0xAA};

enum { PROGRESS_EVERY = 4, STEPS_PER_TEST = 2 * BANK_PAGES };

uint8_t test_addr_data_byte(uint16_t page, uint16_t off) {
    return (uint8_t)(off ^ page ^ (off >> 8));
}

// What a pass writes: one byte everywhere, or the address-XOR-data byte.
struct PassKind {
    int addr_data;
    uint8_t pattern;
};

static void write_page(const PassKind* kind, uint16_t seg, uint16_t page) {
    if (kind->addr_data) {
        for (uint16_t off = 0; off < PAGE_SIZE; off++)
            plat_poke(seg, off, test_addr_data_byte(page, off));
    } else {
        uint8_t value = kind->pattern;
        for (uint16_t off = 0; off < PAGE_SIZE; off++) plat_poke(seg, off, value);
    }
}

static int32_t verify_page(const PassKind* kind, uint16_t seg, int16_t bank, uint16_t page) {
    int32_t errors = 0;
    if (kind->addr_data) {
        for (uint16_t off = 0; off < PAGE_SIZE; off++) {
            uint8_t want = test_addr_data_byte(page, off);
            uint8_t got = plat_peek(seg, off);
            if (got != want) {
                errors++;
                fault_note((uint16_t)bank, page, off, want, got);
            }
        }
    } else {
        uint8_t want = kind->pattern;
        for (uint16_t off = 0; off < PAGE_SIZE; off++) {
            uint8_t got = plat_peek(seg, off);
            if (got != want) {
                errors++;
                fault_note((uint16_t)bank, page, off, want, got);
            }
        }
    }
    return errors;
}

// After each page: count the step, refresh the panel every fourth step,
// poll the keyboard. Returns 1 when ESC was pressed.
static int page_done(int16_t* step, int16_t run, int16_t runs, int16_t bank, const char* label,
                     const char* op) {
    (*step)++;
    steps_done++;
    if (*step % PROGRESS_EVERY == 0)
        view_show_progress(run, runs, bank, label, op, (int16_t)((*step * 100) / STEPS_PER_TEST));
    return key_check_abort();
}

static int32_t run_pass(const PassKind* kind, const char* label, int16_t bank, int16_t run,
                        int16_t runs) {
    uint16_t seg = card_info.frame_seg;
    uint16_t first = (uint16_t)(bank * BANK_PAGES);
    int32_t errors = 0;
    int16_t step = 0;
    for (uint16_t page = first; page < first + BANK_PAGES; page++) {
        card_select_page((uint8_t)page);
        write_page(kind, seg, page);
        if (page_done(&step, run, runs, bank, label, "write")) return -1;
    }
    for (uint16_t page = first; page < first + BANK_PAGES; page++) {
        card_select_page((uint8_t)page);
        errors += verify_page(kind, seg, bank, page);
        if (page_done(&step, run, runs, bank, label, "read")) return -1;
    }
    return errors;
}

int32_t test_pattern_bank(int16_t bank, uint8_t pattern, int16_t run, int16_t runs) {
    char label[8];
    sprintf(label, "0x%02X", pattern);
    PassKind kind = {0, pattern};
    return run_pass(&kind, label, bank, run, runs);
}

int32_t test_addr_data_bank(int16_t bank, int16_t run, int16_t runs) {
    PassKind kind = {1, 0};
    return run_pass(&kind, "addr^data", bank, run, runs);
}
