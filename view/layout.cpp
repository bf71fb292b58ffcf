// The board layout tables: LED and chip positions, designators, DIP labels.
#include "view/layout.h"

const LedSlot LED_TABLE[LED_COUNT] = {
    {40, 40, 10, "OK"},
    {74, 40, 11, "RD"},
    {108, 40, 11, "WR"},
};

const ChipSlot CHIP_TABLE[8] = {
    {18, 280, 2, "0.5M"}, {18, 204, 3, "1.0M"}, {18, 128, 4, "1.5M"}, {210, 44, 5, "2.0M"},
    {294, 44, 6, "2.5M"}, {378, 44, 7, "3.0M"}, {462, 44, 8, "3.5M"}, {546, 44, 9, "4.0M"},
};

const char* const DIP_LABELS[DIP_ROWS] = {
    "I/O 0x268", "I/O 0x208", "I/O 0x218", "I/O 0x258", "0xE000", "0xD000", "reserved", "reserved",
};
