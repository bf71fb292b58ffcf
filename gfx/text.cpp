// Text in the BIOS 8x8 font: each glyph row goes to at most two bytes of
// video memory, and only ink pixels are painted.
#include "gfx/text.h"

#include "gfx/vga.h"
#include "platform/libc.h"
#include "platform/platform.h"

static void paint_byte(uint16_t offset, uint8_t mask) {
    vga_gc_write(VGA_GC_BIT_MASK, mask);
    plat_peek(gfx_vram.seg, (uint16_t)(gfx_vram.off + offset));
    plat_poke(gfx_vram.seg, (uint16_t)(gfx_vram.off + offset), 0);
}

// A glyph half beyond either edge is dropped rather than wrapped into the
// neighbouring pixel row.
static int on_screen(int column) { return column >= 0 && column < GFX_ROW_BYTES; }

// The glyph itself, inline in the text loop, since the DOS build would
// otherwise pass each character's arguments through the stack.
[[gnu::always_inline]] static inline void draw_glyph(int16_t x, int16_t y, uint8_t code,
                                                     uint8_t colour) {
    uint16_t glyph = (uint16_t)(gfx_font.off + 8 * code);
    int shift = x & 7;
    int16_t column = x >> 3;
    vga_gc_write(VGA_GC_SET_RESET, colour);
    for (int row = 0; row < 8; row++) {
        if ((uint16_t)(y + row) >= GFX_HEIGHT) continue;
        uint8_t bits = plat_peek(gfx_font.seg, (uint16_t)(glyph + row));
        if (bits == 0) continue;
        uint16_t first = (uint16_t)((y + row) * GFX_ROW_BYTES + column);
        uint8_t left = (uint8_t)(bits >> shift);
        if (left != 0 && on_screen(column)) paint_byte(first, left);
        if (shift == 0) continue;
        uint8_t right = (uint8_t)((bits << (8 - shift)) & 0xFF);
        if (right == 0) continue;
        if (!on_screen(column + 1)) continue;  // cut off at the edge
        paint_byte((uint16_t)(first + 1), right);
    }
}

void gfx_char(int16_t x, int16_t y, uint8_t code, uint8_t colour) {
    draw_glyph(x, y, code, colour);
}

void gfx_text(int16_t x, int16_t y, const char* text, uint8_t colour) {
    for (; *text; text++, x = (int16_t)(x + 8)) draw_glyph(x, y, (uint8_t)*text, colour);
}

void gfx_text_centered(int16_t cx, int16_t y, const char* text, uint8_t colour) {
    int16_t n = (int16_t)strlen(text);
    gfx_text((int16_t)(cx - (8 * n) / 2), y, text, colour);
}

void gfx_printf(int16_t x, int16_t y, uint8_t colour, const char* format, ...) {
    char buffer[GFX_TEXT_BUF_SIZE];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    gfx_text(x, y, buffer, colour);
}
