// The screen layout tables: LED and chip positions, DIP labels.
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

const char* const DIP_LABELS[DIP_ROWS] = {
    "I/O 0x268", "I/O 0x208", "I/O 0x218", "I/O 0x258", "0xE000", "0xD000", "reserved", "reserved",
};
