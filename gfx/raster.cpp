// Pixels, lines, rectangles and circles through the masked write: colour in
// Set/Reset, pixels in Bit Mask, a latch read, then a write.
#include "gfx/raster.h"

#include "gfx/vga.h"
#include "platform/platform.h"

// Loads the latches from the byte, then paints the pixels of the Bit Mask.
static void latch_write(uint16_t offset) {
    plat_peek(gfx_vram.seg, (uint16_t)(gfx_vram.off + offset));
    plat_poke(gfx_vram.seg, (uint16_t)(gfx_vram.off + offset), 0);
}

// Puts the smaller of two coordinates first.
static void order(int16_t* low, int16_t* high) {
    if (*low > *high) {
        int16_t t = *low;
        *low = *high;
        *high = t;
    }
}

void gfx_pixel(int16_t x, int16_t y, uint8_t colour) {
    if ((uint16_t)x >= GFX_WIDTH || (uint16_t)y >= GFX_HEIGHT) return;
    vga_gc_write(VGA_GC_SET_RESET, colour);
    vga_gc_write(VGA_GC_BIT_MASK, (uint8_t)(0x80 >> (x & 7)));
    latch_write((uint16_t)(y * GFX_ROW_BYTES + (x >> 3)));
}

// The span itself, inline in every drawing that paints spans, since the
// DOS build would otherwise pass each row's arguments through the stack.
[[gnu::always_inline]] static inline void span(int16_t x1, int16_t x2, int16_t y, uint8_t colour) {
    if (y < 0 || y >= GFX_HEIGHT) return;
    order(&x1, &x2);
    if (x1 < 0) x1 = 0;
    if (x2 >= GFX_WIDTH) x2 = GFX_WIDTH - 1;
    if (x1 > x2) return;
    vga_gc_write(VGA_GC_SET_RESET, colour);
    uint16_t row = (uint16_t)(y * GFX_ROW_BYTES);
    int16_t first = x1 >> 3, last = x2 >> 3;
    uint8_t left = (uint8_t)(0xFF >> (x1 & 7));
    uint8_t right = (uint8_t)((0xFF << (7 - (x2 & 7))) & 0xFF);
    if (first == last) {
        vga_gc_write(VGA_GC_BIT_MASK, left & right);
        latch_write((uint16_t)(row + first));
        return;
    }
    vga_gc_write(VGA_GC_BIT_MASK, left);
    latch_write((uint16_t)(row + first));
    if (last - first - 1 > 0) {
        // Whole bytes keep no old pixel, so they need no latch read.
        vga_gc_write(VGA_GC_BIT_MASK, 0xFF);
        // One offset and its end: a loop the DOS build keeps in registers.
        uint16_t at = (uint16_t)(gfx_vram.off + row + first + 1);
        uint16_t end = (uint16_t)(gfx_vram.off + row + last);
        plat_poke_run(gfx_vram.seg, at, (uint16_t)(end - at), 0);
    }
    vga_gc_write(VGA_GC_BIT_MASK, right);
    latch_write((uint16_t)(row + last));
}

void gfx_hline(int16_t x1, int16_t x2, int16_t y, uint8_t colour) { span(x1, x2, y, colour); }

void gfx_vline(int16_t x, int16_t y1, int16_t y2, uint8_t colour) {
    if (x < 0 || x >= GFX_WIDTH) return;
    order(&y1, &y2);
    if (y1 < 0) y1 = 0;
    if (y2 >= GFX_HEIGHT) y2 = GFX_HEIGHT - 1;
    vga_gc_write(VGA_GC_SET_RESET, colour);
    vga_gc_write(VGA_GC_BIT_MASK, (uint8_t)(0x80 >> (x & 7)));
    uint16_t offset = (uint16_t)(y1 * GFX_ROW_BYTES + (x >> 3));
    for (int16_t y = y1; y <= y2; y++, offset += GFX_ROW_BYTES) latch_write(offset);
}

void gfx_fill_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    order(&x1, &x2);
    order(&y1, &y2);
    for (int32_t y = y1; y <= y2; y++) gfx_hline(x1, x2, (int16_t)y, colour);
}

void gfx_rect(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    gfx_hline(x1, x2, y1, colour);
    gfx_hline(x1, x2, y2, colour);
    gfx_vline(x1, y1, y2, colour);
    gfx_vline(x2, y1, y2, colour);
}

// The midpoint walk over one octant; `paint` draws the points or spans of
// each step (x, y).
static void circle_walk(int16_t cx, int16_t cy, int16_t r, uint8_t colour, int filled) {
    int16_t x = r, y = 0, err = 0;
    while (x >= y) {
        if (filled) {
            span((int16_t)(cx - x), (int16_t)(cx + x), (int16_t)(cy + y), colour);
            span((int16_t)(cx - x), (int16_t)(cx + x), (int16_t)(cy - y), colour);
            span((int16_t)(cx - y), (int16_t)(cx + y), (int16_t)(cy + x), colour);
            span((int16_t)(cx - y), (int16_t)(cx + y), (int16_t)(cy - x), colour);
        } else {
            gfx_pixel((int16_t)(cx + x), (int16_t)(cy + y), colour);
            gfx_pixel((int16_t)(cx + y), (int16_t)(cy + x), colour);
            gfx_pixel((int16_t)(cx - y), (int16_t)(cy + x), colour);
            gfx_pixel((int16_t)(cx - x), (int16_t)(cy + y), colour);
            gfx_pixel((int16_t)(cx - x), (int16_t)(cy - y), colour);
            gfx_pixel((int16_t)(cx - y), (int16_t)(cy - x), colour);
            gfx_pixel((int16_t)(cx + y), (int16_t)(cy - x), colour);
            gfx_pixel((int16_t)(cx + x), (int16_t)(cy - y), colour);
        }
        y++;
        err = (int16_t)(err + 2 * y + 1);
        if (2 * (err - x) + 1 > 0) {
            x--;
            err = (int16_t)(err + 1 - 2 * x);
        }
    }
}

void gfx_fill_circle(int16_t cx, int16_t cy, int16_t r, uint8_t colour) {
    circle_walk(cx, cy, r, colour, 1);
}

void gfx_circle(int16_t cx, int16_t cy, int16_t r, uint8_t colour) {
    circle_walk(cx, cy, r, colour, 0);
}

void gfx_clear(uint8_t colour) {
    vga_gc_write(VGA_GC_SET_RESET, colour);
    vga_gc_write(VGA_GC_BIT_MASK, 0xFF);
    plat_poke_run(gfx_vram.seg, gfx_vram.off, GFX_SCREEN_BYTES, 0);
}
