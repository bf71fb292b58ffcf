// The program's sixteen colours by name: the entries of its palette
// (GFX_PALETTE), as the picture uses them.
#ifndef VIEW_COLOURS_H
#define VIEW_COLOURS_H

enum {
    COLOUR_BLACK = 0,
    COLOUR_DARK_GREEN = 1,  // the board
    COLOUR_GREEN = 2,       // the board's edge
    COLOUR_OFF_WHITE = 3,   // silkscreen
    COLOUR_GOLD = 4,        // the edge connector's fingers
    COLOUR_NEAR_BLACK = 5,  // an installed chip
    COLOUR_LIGHT_GREY = 6,
    COLOUR_DARK_GREY = 7,
    COLOUR_DARK_BLUE = 8,  // the title bar
    COLOUR_LIGHT_CYAN = 9,
    COLOUR_BRIGHT_GREEN = 10,
    COLOUR_YELLOW = 11,
    COLOUR_RED = 12,
    COLOUR_DARK_RED = 13,
    COLOUR_PALE_GREY = 14,
    COLOUR_WHITE = 15
};

#endif
