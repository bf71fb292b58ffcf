// The start screen: graphics mode, drawing registers and palette, the
// board picture, the empty progress panel and the start-up line.
#ifndef VIEW_START_SCREEN_H
#define VIEW_START_SCREEN_H

#include <stdint.h>

// Draws it for a test of `runs` runs; the font must have been fetched and
// the card found.
void view_draw_start_screen(int16_t runs);

#endif
