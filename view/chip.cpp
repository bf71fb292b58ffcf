// A chip position drawn from its bank's state, and the LED dots.
#include "view/chip.h"

#include "card/chips.h"
#include "gfx/raster.h"
#include "gfx/text.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "view/colours.h"
#include "view/layout.h"

// Paints one bank's chip, or one LED dot, from lookup tables and the bank's current state. The
// bank number indexes the screen position, the board's chip data and chip_state alike, and the
// state then picks a row of colours. Nothing is remembered here, so a changed state shows only
// once the chip is drawn again.
enum { CHIP_W = 72, CHIP_H = 58, PIN_LEN = 3, LED_DOT_RADIUS = 5 };

struct ChipLook {
    uint8_t body, line, text;
};

// Indexed by ChipState; the empty position has no body and no pins.
static const ChipLook CHIP_LOOKS[5] = {
    {COLOUR_DARK_GREEN, COLOUR_DARK_GREY, COLOUR_DARK_GREY},   // CHIP_EMPTY (body unused)
    {COLOUR_NEAR_BLACK, COLOUR_LIGHT_GREY, COLOUR_OFF_WHITE},  // CHIP_INSTALLED
    {COLOUR_YELLOW, COLOUR_WHITE, COLOUR_BLACK},               // CHIP_TESTING
    {COLOUR_BRIGHT_GREEN, COLOUR_WHITE, COLOUR_BLACK},         // CHIP_PASSED
    {COLOUR_RED, COLOUR_WHITE, COLOUR_WHITE},                  // CHIP_FAILED
};

void view_draw_chip(int16_t bank) {
    const ChipSlot& slot = CHIP_TABLE[bank];
    const BankChip& chip = BANK_CHIPS[bank];
    int16_t x = slot.x, y = slot.y;
    ChipState s = chip_state[bank];
    // A state above CHIP_FAILED takes the installed look, which keeps the index from running past
    // the last row.
    const ChipLook& look = CHIP_LOOKS[s <= CHIP_FAILED ? s : (ChipState)CHIP_INSTALLED];
    char name[8];
    sprintf(name, "U%d", chip.u_number);
    if (s == CHIP_EMPTY) {
        gfx_rect(x, y, (int16_t)(x + CHIP_W - 1), (int16_t)(y + CHIP_H - 1), look.line);
        gfx_text((int16_t)(x + 6), (int16_t)(y + 8), name, look.text);
        gfx_text((int16_t)(x + 6), (int16_t)(y + 24), "----", look.text);
        return;
    }
    gfx_fill_rect(x, y, (int16_t)(x + CHIP_W - 1), (int16_t)(y + CHIP_H - 1), look.body);
    gfx_rect(x, y, (int16_t)(x + CHIP_W - 1), (int16_t)(y + CHIP_H - 1), look.line);
    // Pins sit at y+6, y+12 and so on to y+48, eight a side, and reach outside the body: with them
    // a chip spans x-3 to x+74.
    for (int16_t py = (int16_t)(y + 6); py < y + 52; py = (int16_t)(py + 6)) {
        gfx_hline((int16_t)(x - PIN_LEN), (int16_t)(x - 1), py, look.line);
        gfx_hline((int16_t)(x + CHIP_W), (int16_t)(x + CHIP_W + PIN_LEN - 1), py, look.line);
    }
    gfx_text((int16_t)(x + 6), (int16_t)(y + 8), name, look.text);
    gfx_text((int16_t)(x + 6), (int16_t)(y + 24), chip.size_label, look.text);
}

// Any nonzero value lights the dot; both cases repaint the same disc, so no erasing is needed.
void view_set_led(int16_t index, uint16_t on) {
    const LedSlot& led = LED_TABLE[index];
    gfx_fill_circle(led.x, led.y, LED_DOT_RADIUS, on ? led.on_colour : (uint8_t)COLOUR_DARK_GREY);
}
