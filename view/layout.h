// Where the LEDs and chips stand on the screen, and the rows of the DIP block.
#ifndef VIEW_LAYOUT_H
#define VIEW_LAYOUT_H

#include <stdint.h>

#include "card/card.h"

struct LedSlot {
    int16_t x;
    int16_t y;
    uint8_t on_colour;
    const char* label;
};

// A bank's chip on the screen; its designator and size label are the
// board's (card/chips.h).
struct ChipSlot {
    int16_t x;
    int16_t y;
};

enum { LED_OK = 0, LED_RD = 1, LED_WR = 2, LED_COUNT = 3 };
// The DIP block's rows: the card's six switches (card/dip_switches.h) and two
// reserved ones.
enum { DIP_ROWS = 8 };

extern const LedSlot LED_TABLE[LED_COUNT];
extern const ChipSlot CHIP_TABLE[BANK_COUNT];

#endif
