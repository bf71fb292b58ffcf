// The thorough test's march: nine elements, each over every byte of every
// bank taking part before the next begins, so that a pause holds the whole
// card at once; a descending element is the exact reverse of an ascending
// one. Every access is one bus cycle, in the order the elements give.
#include "memtest/thorough.h"

#include "card/chips.h"
#include "memtest/keyboard.h"
#include "memtest/march.h"
#include "memtest/march_loops.h"
#include "memtest/test_state.h"
#include "memtest/thorough_check.h"
#include "platform/libc.h"
#include "platform/platform.h"
#include "view/chip.h"
#include "view/progress.h"
#include "view/thorough_progress.h"

ThoroughRecord thorough;

// The panel is drawn at an element's first page and then every 2^20 frame
// accesses or so (some 0.75 s of the card's bus), not every fourth page: a
// drawing of the panel costs a 386SX as long as four pages of a lone write.
enum { PANEL_ACCESSES = 1L << 20, PANEL_PAGES_A_OP = PANEL_ACCESSES / PAGE_SIZE };

// The panel's line for the element that runs, now and then.
static int page_done(int16_t* step, int16_t steps, int16_t bank, int element, const char* name,
                     const MarchElement* e) {
    (*step)++;
    steps_done++;
    int every = e->op_count < PANEL_PAGES_A_OP ? PANEL_PAGES_A_OP / e->op_count : 1;
    if (*step == 1 || *step % every == 0) {
        char status[72];
        sprintf(status, "Thorough   Chip U%d   Element %d/%d   %s", BANK_CHIPS[bank].u_number,
                element + 1, MARCH_ELEMENTS, name);
        uint8_t leds = e->op_count > 1                 ? THOROUGH_LED_WR | THOROUGH_LED_RD
                       : e->ops[0].kind == MARCH_WRITE ? THOROUGH_LED_WR
                                                       : THOROUGH_LED_RD;
        view_show_thorough(status, (int16_t)((int32_t)*step * 100 / steps), leds);
    }
    return key_check_abort();
}

static int32_t run_element(int element, uint8_t after_pause) {
    const MarchElement* e = &MARCH[element];
    MarchAt at = {(uint8_t)element, after_pause};
    char name[32];
    thorough_element_name(name, element);
    // Every element takes the same share of the steps: a page of each bank.
    int16_t steps = (int16_t)(steps_total / MARCH_ELEMENTS), step = 0;
    uint16_t seg = card_info.frame_seg;
    int32_t wrong = 0;
    for (int i = 0; i < BANK_COUNT; i++) {
        int16_t bank = (int16_t)(e->descending ? BANK_COUNT - 1 - i : i);
        if (!((thorough.banks >> bank) & 1)) continue;
        for (int p = 0; p < BANK_PAGES; p++) {
            uint16_t page =
                (uint16_t)(bank * BANK_PAGES + (e->descending ? BANK_PAGES - 1 - p : p));
            card_select_page((uint8_t)page);
            ThoroughFinding& f = thorough.found[bank];
            uint8_t had = f.valid;
            wrong += march_page(seg, e, march_op_byte(*e, 0), &at, (uint16_t)bank, page);
            if (f.valid && !had) f.found_ticks = plat_ticks();
            if (page_done(&step, steps, bank, element, name, e)) return -1;
        }
    }
    return wrong;
}

// Timer ticks in `seconds`, rounded up: 1,193,182 / 65,536 a second.
static uint32_t ticks_for(int16_t seconds) {
    return (uint32_t)(((uint32_t)seconds * 1193182u + 65535u) / 65536u);
}

uint32_t thorough_ticks_between(uint32_t from, uint32_t to) {
    return to >= from ? to - from : to + PLAT_TICKS_PER_DAY - from;
}

int16_t thorough_seconds_of(uint32_t ticks) {
    return (int16_t)((ticks * 65536u + 1193181u) / 1193182u);
}

// Waits `need` ticks while the panel counts down `seconds` of them.
static int pause_for(uint32_t need, int16_t seconds, int pause_no, uint8_t holding) {
    uint32_t start = plat_ticks();
    int16_t shown = -1;
    for (;;) {
        uint32_t done = thorough_ticks_between(start, plat_ticks());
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

int thorough_pause(int16_t seconds, int pause_no, uint8_t holding) {
    return pause_for(ticks_for(seconds), seconds, pause_no, holding);
}

int thorough_hold(uint32_t ticks, uint8_t holding) {
    return pause_for(ticks, thorough_seconds_of(ticks), 0, holding);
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

// After ESC: every bank the runs passed is drawn passed again, or failed
// when the march had read it wrong already.
static int32_t aborted(void) {
    set_chips(1);
    return -1;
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
    steps_total = (int32_t)banks * BANK_PAGES * MARCH_ELEMENTS;
    set_chips(0);
    int32_t total = 0;
    int pauses = 0;
    uint8_t after_pause = 0;
    for (int element = 0; element < MARCH_ELEMENTS; element++) {
        thorough.element_ticks[element] = plat_ticks();
        int32_t r = run_element(element, after_pause);
        if (r < 0) return aborted();
        total += r;
        after_pause = 0;
        const MarchElement& e = MARCH[element];
        if (!e.pause_after || pause_seconds <= 0) continue;
        if (thorough_pause(pause_seconds, ++pauses, march_op_byte(e, e.op_count - 1)) < 0)
            return aborted();
        after_pause = 1;
    }
    if (total > 0 && thorough_check_findings() < 0) return aborted();
    thorough.finished = 1;
    set_chips(1);
    view_clear_progress();
    return total;
}
