// The start screen, in the order the adapter needs: the mode, then the
// registers and the palette, then the picture on a cleared screen.
#include "view/start_screen.h"

#include "gfx/raster.h"
#include "gfx/text.h"
#include "gfx/vga.h"
#include "view/board.h"
#include "view/colours.h"

void view_draw_start_screen(int16_t runs) {
    gfx_set_mode(GFX_MODE_GRAPHICS);
    gfx_init_regs();
    gfx_load_palette();
    gfx_clear(COLOUR_BLACK);
    view_draw_title();
    view_draw_board();
    view_draw_leds();
    view_draw_chips();
    view_draw_cpld();
    view_draw_dip();
    view_draw_edge();
    view_draw_progress_frame();
    gfx_printf(40, 402, COLOUR_LIGHT_GREY, "Ready. Running %d test cycle(s) per bank...", runs);
}
