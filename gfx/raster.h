// Raster primitives on the planar screen, each clipping by itself.
#ifndef GFX_RASTER_H
#define GFX_RASTER_H

#include <stdint.h>

// Relies on the register state from gfx_init_regs, and leaves Set/Reset and Bit Mask changed after
// painting.
void gfx_pixel(int16_t x, int16_t y, uint8_t colour);
// Both ends are painted, in either order: x1 = 3, x2 = 10 takes masks 1Fh and E0h in adjacent
// bytes.
void gfx_hline(int16_t x1, int16_t x2, int16_t y, uint8_t colour);
void gfx_vline(int16_t x, int16_t y1, int16_t y2, uint8_t colour);
void gfx_fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
void gfx_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour);
// Radius 0 gives the centre pixel alone; a negative radius paints nothing.
void gfx_fill_circle(int16_t cx, int16_t cy, int16_t r, uint8_t colour);
void gfx_circle(int16_t cx, int16_t cy, int16_t r, uint8_t colour);
void gfx_clear(uint8_t colour);

#endif
