// The sixteen colours of the test screen by name, with the 6-bit DAC levels
// each must show, written down from the picture's colour plan.
#ifndef TESTS_SCREEN_COLOURS_H
#define TESTS_SCREEN_COLOURS_H

#include <cstdint>

enum ScreenColour : uint8_t {
    BLACK = 0,
    DARK_GREEN = 1,
    GREEN = 2,
    OFF_WHITE = 3,
    GOLD = 4,
    NEAR_BLACK = 5,
    LIGHT_GREY = 6,
    DARK_GREY = 7,
    DARK_BLUE = 8,
    LIGHT_CYAN = 9,
    BRIGHT_GREEN = 10,
    YELLOW = 11,
    RED = 12,
    DARK_RED = 13,
    PALE_GREY = 14,
    WHITE = 15,
    NO_COLOUR = 0xFF  // a pixel that shows none of the sixteen
};

const uint8_t SCREEN_LEVELS[16][3] = {
    {0, 0, 0},    {4, 22, 8},   {9, 34, 12},  {52, 56, 48}, {58, 44, 10}, {12, 12, 16},
    {40, 40, 44}, {22, 22, 24}, {8, 12, 40},  {28, 56, 58}, {14, 54, 20}, {58, 56, 10},
    {56, 18, 18}, {40, 0, 0},   {54, 56, 52}, {63, 63, 63},
};

#endif
