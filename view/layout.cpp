// The screen layout tables: LED and chip positions.
#include "view/layout.h"

#include "view/colours.h"

const LedSlot LED_TABLE[LED_COUNT] = {
    {40, 40, COLOUR_BRIGHT_GREEN, "OK"},
    {74, 40, COLOUR_YELLOW, "RD"},
    {108, 40, COLOUR_YELLOW, "WR"},
};

const ChipSlot CHIP_TABLE[BANK_COUNT] = {
    {18, 280}, {18, 204}, {18, 128}, {210, 44}, {294, 44}, {378, 44}, {462, 44}, {546, 44},
};
