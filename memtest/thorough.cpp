// The thorough test's march: six elements, each over every byte of every
// bank taking part before the next begins, so that a pause holds the whole
// card at once; a descending element is the exact reverse of an ascending
// one. Every access is one bus cycle, in the order the elements give.
#include "memtest/thorough.h"

#include "card/chips.h"
#include "memtest/keyboard.h"
#include "memtest/march_loops.h"
#include "memtest/test_state.h"
#include "memtest/thorough_check.h"
#include "platform/libc.h"
#include "platform/platform.h"
#include "view/chip.h"
#include "view/progress.h"
#include "view/thorough_progress.h"

// up(w D); pause; up(r D, w ~D); pause; up(r ~D, w D); down(r D, w ~D);
// down(r ~D, w D, r D); up(r D). The read that ends the fifth element sees a
// cell that gives back the byte read before it; the pauses see cells that
// lose a 0 and a 1.
const MarchElement MARCH[MARCH_ELEMENTS] = {
    {0, 1, {{MARCH_WRITE, 0}, {0, 0}, {0, 0}}, 1},
    {0, 2, {{MARCH_READ, 0}, {MARCH_WRITE, 1}, {0, 0}}, 1},
    {0, 2, {{MARCH_READ, 1}, {MARCH_WRITE, 0}, {0, 0}}, 0},
    {1, 2, {{MARCH_READ, 0}, {MARCH_WRITE, 1}, {0, 0}}, 0},
    {1, 3, {{MARCH_READ, 1}, {MARCH_WRITE, 0}, {MARCH_READ, 0}}, 0},
    {0, 1, {{MARCH_READ, 0}, {0, 0}, {0, 0}}, 0},
};

// Solid, then every pair of bits of a byte apart in one of them: a fault
// between two bits of one byte needs them written with different values.
const uint8_t THOROUGH_BACKGROUND_BYTES[THOROUGH_BACKGROUNDS] = {0x00, 0x55, 0x33, 0x0F};

ThoroughRecord thorough;

enum { PROGRESS_EVERY = 4 };

void thorough_element_name(char* out, int element, uint8_t background) {
    const MarchElement& e = MARCH[element];
    out += sprintf(out, "%s(", e.descending ? "down" : "up");
    for (int i = 0; i < e.op_count; i++) {
        const MarchOp& op = e.ops[i];
        out += sprintf(out, "%s%c%02X", i ? "," : "", op.kind == MARCH_READ ? 'r' : 'w',
                       op.inverted ? (uint8_t)~background : background);
    }
    sprintf(out, ")");
}

// The panel's line for the element that runs, every fourth page.
static int page_done(int16_t* step, int16_t steps, int16_t bank, int element_no, const char* name,
                     const MarchElement* e) {
    (*step)++;
    steps_done++;
    if (*step % PROGRESS_EVERY == 0) {
        char status[72];
        sprintf(status, "Thorough   Chip U%d   Element %d/%d   %s", BANK_CHIPS[bank].u_number,
                element_no, MARCH_ELEMENTS * THOROUGH_BACKGROUNDS, name);
        uint8_t leds = e->op_count > 1                 ? THOROUGH_LED_WR | THOROUGH_LED_RD
                       : e->ops[0].kind == MARCH_WRITE ? THOROUGH_LED_WR
                                                       : THOROUGH_LED_RD;
        view_show_thorough(status, (int16_t)((int32_t)*step * 100 / steps), leds);
    }
    return key_check_abort();
}

static int32_t run_element(int element, int background, uint8_t after_pause) {
    const MarchElement* e = &MARCH[element];
    uint8_t bg = THOROUGH_BACKGROUND_BYTES[background];
    uint8_t first = e->ops[0].inverted ? (uint8_t)~bg : bg;
    MarchAt at = {(uint8_t)element, (uint8_t)background, after_pause};
    char name[24];
    thorough_element_name(name, element, bg);
    int element_no = background * MARCH_ELEMENTS + element + 1;
    // Every element takes the same share of the steps: a page of each bank.
    int16_t steps = (int16_t)(steps_total / (MARCH_ELEMENTS * THOROUGH_BACKGROUNDS)), step = 0;
    uint16_t seg = card_info.frame_seg;
    int32_t wrong = 0;
    for (int i = 0; i < BANK_COUNT; i++) {
        int16_t bank = (int16_t)(e->descending ? BANK_COUNT - 1 - i : i);
        if (!((thorough.banks >> bank) & 1)) continue;
        for (int p = 0; p < BANK_PAGES; p++) {
            uint16_t page =
                (uint16_t)(bank * BANK_PAGES + (e->descending ? BANK_PAGES - 1 - p : p));
            card_select_page((uint8_t)page);
            wrong += march_page(seg, e, first, &at, (uint16_t)bank, page);
            if (page_done(&step, steps, bank, element_no, name, e)) return -1;
        }
    }
    return wrong;
}

// Timer ticks in `seconds`, rounded up: 1,193,182 / 65,536 a second.
static uint32_t ticks_for(int16_t seconds) {
    return (uint32_t)(((uint32_t)seconds * 1193182u + 65535u) / 65536u);
}

static uint32_t ticks_since(uint32_t start) {
    uint32_t now = plat_ticks();
    return now >= start ? now - start : now + PLAT_TICKS_PER_DAY - start;
}

int thorough_pause(int16_t seconds, int pause_no, uint8_t holding) {
    uint32_t need = ticks_for(seconds), start = plat_ticks();
    int16_t shown = -1;
    for (;;) {
        uint32_t done = ticks_since(start);
        if (done >= need) return 0;
        int16_t left = (int16_t)(seconds - (int32_t)done * 65536 / 1193182);
        if (left != shown) {
            shown = left;
            char status[72];
            static const char* const WHICH[THOROUGH_PAUSES + 1] = {"of the check", "1/2", "2/2"};
            sprintf(status, "Thorough   Pause %s   holding 0x%02X   %d s left", WHICH[pause_no],
                    holding, left);
            view_show_thorough(status, (int16_t)(done * 100 / need), 0);
        }
        if (key_check_abort()) return -1;
        plat_idle();
    }
}

static void set_chips(int failed_only) {
    for (int16_t bank = 0; bank < BANK_COUNT; bank++) {
        if (!((thorough.banks & ~thorough.failed_before) >> bank & 1)) continue;
        if (failed_only)
            chip_state[bank] = thorough.found[bank].errors ? CHIP_FAILED : CHIP_PASSED;
        else
            chip_state[bank] = CHIP_TESTING;
        view_draw_chip(bank);
    }
}

int32_t test_thorough(int16_t pause_seconds) {
    memset(&thorough, 0, sizeof thorough);
    thorough.pause_seconds = pause_seconds;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (chip_state[bank] != CHIP_EMPTY) thorough.banks |= (uint8_t)(1u << bank);
        if (chip_state[bank] == CHIP_FAILED) thorough.failed_before |= (uint8_t)(1u << bank);
    }
    if (!thorough.banks) return 0;
    key_flush();
    int16_t banks = 0;
    for (int b = 0; b < BANK_COUNT; b++) banks += (thorough.banks >> b) & 1;
    steps_done = 0;
    steps_total = (int32_t)banks * BANK_PAGES * MARCH_ELEMENTS * THOROUGH_BACKGROUNDS;
    set_chips(0);
    int32_t total = 0;
    int pauses = 0;
    for (int background = 0; background < THOROUGH_BACKGROUNDS; background++) {
        uint8_t after_pause = 0;
        for (int element = 0; element < MARCH_ELEMENTS; element++) {
            int32_t r = run_element(element, background, after_pause);
            if (r < 0) return -1;
            total += r;
            after_pause = 0;
            if (background != 0 || !MARCH[element].pause_after || pause_seconds <= 0) continue;
            // The first background is 0x00: the element's last write left it or 0xFF.
            uint8_t holding = MARCH[element].ops[MARCH[element].op_count - 1].inverted ? 0xFF : 0;
            if (thorough_pause(pause_seconds, ++pauses, holding) < 0) return -1;
            after_pause = 1;
        }
    }
    if (total > 0 && thorough_check_findings() < 0) return -1;
    thorough.finished = 1;
    set_chips(1);
    view_clear_progress();
    return total;
}
