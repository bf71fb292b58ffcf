// The thorough test's progress panel, drawn like the runs' (status line,
// Current and Total bars with their values, RD and WR LEDs).
#include "view/thorough_progress.h"

#include "gfx/text.h"
#include "memtest/test_state.h"
#include "view/chip.h"
#include "view/colours.h"
#include "view/layout.h"
#include "view/progress.h"

enum { THOROUGH_BAR_X = 96, THOROUGH_BAR_WIDTH = 402, THOROUGH_VALUE_X = 514 };

// One bar with its label and value.
static void draw_bar(int16_t y, const char* label, int16_t percent, uint8_t colour) {
    gfx_text(30, (int16_t)(y + 2), label, COLOUR_OFF_WHITE);
    view_progress_bar(THOROUGH_BAR_X, y, THOROUGH_BAR_WIDTH, percent, colour);
    gfx_printf(THOROUGH_VALUE_X, (int16_t)(y + 2), COLOUR_PALE_GREY, "%3d%%", percent);
}

void view_show_thorough(const char* status, int16_t percent, uint8_t leds) {
    view_clear_progress();
    gfx_text(40, 402, status, COLOUR_PALE_GREY);
    draw_bar(420, "Current", percent, COLOUR_BRIGHT_GREEN);
    int16_t total = 0;
    if (steps_total > 0) total = (int16_t)(steps_done * 100 / steps_total);
    if (total > 100) total = 100;
    draw_bar(444, "Total", total, COLOUR_LIGHT_CYAN);
    view_set_led(LED_WR, (uint16_t)(leds & THOROUGH_LED_WR));
    view_set_led(LED_RD, (uint16_t)((leds & THOROUGH_LED_RD) != 0));
}
