// VGA mode 12h: mode set, font pointer, drawing registers and palette.
#ifndef GFX_VGA_H
#define GFX_VGA_H

#include <stdint.h>

#include "platform/platform.h"

enum {
    GFX_WIDTH = 640,
    GFX_HEIGHT = 480,
    GFX_ROW_BYTES = 80,
    GFX_SCREEN_BYTES = 38400,
    GFX_VRAM_SEG = 0xA000,
    GFX_MODE_GRAPHICS = 0x12,
    GFX_MODE_TEXT = 0x03
};

struct FarPtr {
    uint16_t seg;
    uint16_t off;
};

// Segment A000h, offset 0: the planar video memory.
extern const FarPtr gfx_vram;
// The BIOS 8x8 glyph table, set by gfx_get_font.
extern FarPtr gfx_font;
// The program's 16 colours: red, green, blue as 6-bit DAC levels.
extern const uint8_t GFX_PALETTE[16][3];

// The adapter's ports the program uses.
enum {
    VGA_ATTR = 0x3C0,  // attribute controller: index and data by turns
    VGA_SEQ_INDEX = 0x3C4,
    VGA_SEQ_DATA = 0x3C5,
    VGA_DAC_WRITE_INDEX = 0x3C8,
    VGA_DAC_DATA = 0x3C9,
    VGA_GC_INDEX = 0x3CE,
    VGA_GC_DATA = 0x3CF,
    VGA_INPUT_STATUS_1 = 0x3DA  // a read makes the next write to VGA_ATTR an index
};

// The registers the program writes, by their index.
enum { VGA_SEQ_MAP_MASK = 0x02 };  // the planes a CPU write reaches
enum {
    VGA_GC_SET_RESET = 0x00,         // the colour a set/reset write paints
    VGA_GC_ENABLE_SET_RESET = 0x01,  // the planes that take it
    VGA_GC_DATA_ROTATE = 0x03,       // rotate count and function
    VGA_GC_MODE = 0x05,              // write mode and read mode
    VGA_GC_BIT_MASK = 0x08           // the pixels of a byte a write changes
};
// Attribute index bit 5: the palette goes back to the display.
enum { VGA_ATTR_PALETTE_SOURCE = 0x20 };

// Inline because the drawing code sets a register before nearly every
// byte it paints: a call there costs the DOS build more than the two OUTs.
inline void vga_seq_write(uint8_t index, uint8_t value) {
    plat_outb(VGA_SEQ_INDEX, index);
    plat_outb(VGA_SEQ_DATA, value);
}

inline void vga_gc_write(uint8_t index, uint8_t value) {
    plat_outb(VGA_GC_INDEX, index);
    plat_outb(VGA_GC_DATA, value);
}

void vga_dac_set(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);

// BIOS mode set (12h for graphics, 03h for text).
void gfx_set_mode(uint8_t mode);
// Fetches the BIOS 8x8 font pointer into gfx_font.
void gfx_get_font(void);
// Write mode 0 with set/reset on all planes, bit mask FFh.
void gfx_init_regs(void);
// Identity attribute palette, picture on, then the 16 DAC colours.
void gfx_load_palette(void);

#endif
