// The fixed board picture: title bar, board, LEDs, chips, CPLD, DIP block,
// edge connector and the empty progress panel frame.
#include "view/board.h"

#include "card/card.h"
#include "card/dip_switches.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "platform/libc.h"
#include "view/chip.h"
#include "view/colours.h"
#include "view/layout.h"

void view_draw_title(void) {
    gfx_fill_rect(0, 0, 639, 16, COLOUR_DARK_BLUE);
    gfx_text(8, 4, "BANKTEST - KX77 MEMORIX Production Test v2.2", COLOUR_WHITE);
    gfx_text(456, 4, "MEMORIX QA bench", COLOUR_LIGHT_CYAN);
}

void view_draw_board(void) {
    gfx_fill_rect(4, 20, 635, 352, COLOUR_DARK_GREEN);
    gfx_rect(5, 21, 634, 351, COLOUR_GREEN);
    gfx_text_centered(320, 26, "EXPANDED MEMORY", COLOUR_OFF_WHITE);
    char label[24];
    sprintf(label, "MXBRD-11_V%d%d0", card_info.hw_version >> 4, card_info.hw_version & 0x0F);
    gfx_text(150, 340, label, COLOUR_OFF_WHITE);
}

void view_draw_leds(void) {
    for (int i = 0; i < LED_COUNT; i++) {
        const LedSlot& led = LED_TABLE[i];
        gfx_circle(led.x, led.y, 7, COLOUR_DARK_GREY);
        gfx_text((int16_t)(led.x - 8), (int16_t)(led.y + 12), led.label, COLOUR_OFF_WHITE);
    }
    view_set_led(LED_OK, 1);
    view_set_led(LED_RD, 0);
    view_set_led(LED_WR, 0);
}

void view_draw_chips(void) {
    for (int16_t bank = 0; bank < BANK_COUNT; bank++) view_draw_chip(bank);
}

void view_draw_cpld(void) {
    const uint8_t body = COLOUR_BRIGHT_GREEN, ink = COLOUR_BLACK, outline = COLOUR_LIGHT_GREY;
    gfx_fill_rect(258, 150, 372, 304, body);
    gfx_rect(258, 150, 372, 304, outline);
    for (int16_t x = 264; x < 366; x = (int16_t)(x + 6)) {
        gfx_vline(x, 147, 149, outline);
        gfx_vline(x, 305, 307, outline);
    }
    for (int16_t y = 156; y < 298; y = (int16_t)(y + 6)) {
        gfx_hline(255, 257, y, outline);
        gfx_hline(373, 375, y, outline);
    }
    gfx_fill_circle(266, 158, 3, ink);
    gfx_text_centered(315, 190, "EPM7128", ink);
    gfx_text_centered(315, 212, "CPLD", ink);
    char version[16];
    sprintf(version, "v%d.%d", card_info.build_id >> 4, card_info.build_id & 0x0F);
    gfx_text_centered(315, 240, version, ink);
}

// Rows 1-4 follow dip_low, rows 5-6 dip_high; rows 7 and 8 are never on.
static int dip_row_on(int row) {
    if (row <= 4) return (card_info.dip_low >> (row - 1)) & 1;
    if (row <= 6) return (card_info.dip_high >> (row - 5)) & 1;
    return 0;
}

void view_draw_dip(void) {
    gfx_fill_rect(452, 150, 633, 345, COLOUR_OFF_WHITE);
    gfx_rect(452, 150, 633, 345, COLOUR_BLACK);
    gfx_text(458, 154, "DIP", COLOUR_BLACK);
    for (int row = 1; row <= DIP_ROWS; row++) {
        int16_t y = (int16_t)(170 + 21 * (row - 1));
        int on = dip_row_on(row);
        gfx_fill_rect(460, y, 478, (int16_t)(y + 15), COLOUR_DARK_GREY);
        if (on)
            gfx_fill_rect(462, (int16_t)(y + 2), 476, (int16_t)(y + 7), COLOUR_RED);
        else
            gfx_fill_rect(462, (int16_t)(y + 8), 476, (int16_t)(y + 13), COLOUR_LIGHT_GREY);
        char number[16];  // room for any int, which the compiler cannot rule out
        sprintf(number, "%d:", row);
        gfx_text(484, (int16_t)(y + 4), number, COLOUR_BLACK);
        const char* label = row <= DIP_SWITCHES ? DIP_SWITCH_LABELS[row - 1] : "reserved";
        gfx_text(502, (int16_t)(y + 4), label, on ? COLOUR_RED : COLOUR_DARK_GREY);
    }
}

void view_draw_edge(void) {
    gfx_fill_rect(0, 356, 639, 479, COLOUR_BLACK);
    for (int16_t x = 12; x < 628; x = (int16_t)(x + 10))
        gfx_fill_rect(x, 360, (int16_t)(x + 6), 384, COLOUR_GOLD);
    gfx_text(232, 387, "ISA 8-bit (bottom edge)", COLOUR_LIGHT_GREY);
}

void view_draw_progress_frame(void) {
    gfx_fill_rect(24, 396, 615, 477, COLOUR_BLACK);
    gfx_rect(24, 396, 615, 477, COLOUR_LIGHT_GREY);
}
