// The progress panel (status line, Current and Total bars, RD/WR LEDs) and
// the PASS, FAIL and ABORT boxes drawn over it.
#include "view/progress.h"

#include "card/chips.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "memtest/test_state.h"
#include "view/chip.h"
#include "view/colours.h"
#include "view/layout.h"

// Repaints the progress panel from scratch on each update and draws the result boxes over the same
// area. An update clears the panel, writes the status line, draws the bar for the caller's
// percentage, then derives the overall one from the shared counters steps_done and steps_total,
// which are only read here. Last, the phase's LED is lit and its opposite darkened.
enum { BAR_X = 96, BAR_WIDTH = 402, BAR_ROWS = 12, VALUE_X = 514, LABEL_X = 30 };

// Each phase's word on the status line and its LED.
struct PhaseLook {
    const char* name;
    int16_t led;
    int16_t other_led;
};
static const PhaseLook PHASE_LOOKS[2] = {
    {"write", LED_WR, LED_RD},  // PHASE_WRITE
    {"read", LED_RD, LED_WR},   // PHASE_READ
};

// The area encloses the result boxes too, so clearing also wipes a box left on it.
void view_clear_progress(void) { gfx_fill_rect(25, 397, 614, 476, COLOUR_BLACK); }

void view_progress_bar(int16_t x, int16_t y, int16_t width, int16_t percent, uint8_t colour) {
    // The product needs 32 bits: 100 * 402 is 40200, more than an int16_t holds. At 50 percent,
    // 201 pixels are filled.
    int16_t filled = (int16_t)((int32_t)percent * width / 100);
    if (filled < 0) filled = 0;
    if (filled > width) filled = width;
    int16_t bottom = (int16_t)(y + BAR_ROWS - 1);
    if (filled > 0) gfx_fill_rect(x, y, (int16_t)(x + filled - 1), bottom, colour);
    // The grey part starts where the coloured one ends, so together they cover the full width and
    // a bar can shrink without being cleared first.
    if (filled < width)
        gfx_fill_rect((int16_t)(x + filled), y, (int16_t)(x + width - 1), bottom, COLOUR_DARK_GREY);
    gfx_rect((int16_t)(x - 1), (int16_t)(y - 1), (int16_t)(x + width), (int16_t)(y + BAR_ROWS),
             COLOUR_LIGHT_GREY);
}

void view_show_progress(int16_t run, int16_t runs, int16_t bank, const char* pattern,
                        PassPhase phase, int16_t percent) {
    const PhaseLook& look = PHASE_LOOKS[phase];
    // Status texts vary in length, so the old line must go before the new one is written.
    view_clear_progress();
    gfx_printf(40, 402, COLOUR_PALE_GREY, "Run %d/%d   Chip U%d   Pattern %s   %s", run, runs,
               BANK_CHIPS[bank].u_number, pattern, look.name);
    gfx_text(LABEL_X, 422, "Current", COLOUR_OFF_WHITE);
    view_progress_bar(BAR_X, 420, BAR_WIDTH, percent, COLOUR_BRIGHT_GREEN);
    gfx_printf(VALUE_X, 422, COLOUR_PALE_GREY, "%3d%%", percent);
    int16_t total = 0;
    // With no steps counted the total stays 0, avoiding a division by zero. The division
    // truncates: 1 step of 3 shows 33%.
    if (steps_total > 0) total = (int16_t)(steps_done * 100 / steps_total);
    // The bar limits itself, but the printed number does not, so the cap is applied here for both.
    if (total > 100) total = 100;
    gfx_text(LABEL_X, 446, "Total", COLOUR_OFF_WHITE);
    view_progress_bar(BAR_X, 444, BAR_WIDTH, total, COLOUR_LIGHT_CYAN);
    gfx_printf(VALUE_X, 446, COLOUR_PALE_GREY, "%3d%%", total);
    view_set_led(look.led, 1);
    view_set_led(look.other_led, 0);
}

// Fill, white outer outline, and the inner outline when it has one.
static void draw_box(int16_t x1, int16_t x2, uint8_t fill, int inner, uint8_t inner_colour) {
    gfx_fill_rect(x1, 402, x2, 472, fill);
    gfx_rect(x1, 402, x2, 472, COLOUR_WHITE);
    // The inner outline lies two pixels inside the outer one; inner_colour is ignored when inner
    // is 0.
    if (inner) gfx_rect((int16_t)(x1 + 2), 404, (int16_t)(x2 - 2), 470, inner_colour);
}

void view_show_pass(void) {
    draw_box(120, 520, COLOUR_BRIGHT_GREEN, 1, COLOUR_DARK_GREEN);
    gfx_text_centered(320, 422, "*** ALL TESTS PASSED ***", COLOUR_BLACK);
    gfx_text_centered(320, 446, "Card is production-ready", COLOUR_BLACK);
}

void view_show_fail(int16_t errors) {
    draw_box(90, 548, COLOUR_RED, 1, COLOUR_DARK_RED);
    gfx_printf(110, 422, COLOUR_WHITE, "*** FAIL: %d errors ***", errors);
    gfx_text(110, 446, "Red chips = fault.  Press a key for detailed report", COLOUR_WHITE);
}

void view_show_abort(void) {
    draw_box(140, 500, COLOUR_YELLOW, 0, COLOUR_BLACK);
    gfx_text_centered(320, 422, "Test aborted by user", COLOUR_BLACK);
    gfx_text_centered(320, 446, "Press any key to exit", COLOUR_BLACK);
}
