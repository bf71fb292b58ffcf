// Mode set, font pointer, the drawing registers (write mode 0 with
// set/reset on all planes) and the program's palette.
#include "gfx/vga.h"

#include "platform/platform.h"

enum {
    VGA_ATTR = 0x3C0,
    VGA_DAC_WRITE_INDEX = 0x3C8,
    VGA_DAC_DATA = 0x3C9,
    VGA_INPUT_STATUS_1 = 0x3DA
};

enum { ATTR_PALETTE_SOURCE = 0x20, FONT_8X8 = 0x03 };

const FarPtr gfx_vram = {GFX_VRAM_SEG, 0};
FarPtr gfx_font;

const uint8_t GFX_PALETTE[16][3] = {
    {0, 0, 0},    {4, 22, 8},   {9, 34, 12},  {52, 56, 48}, {58, 44, 10}, {12, 12, 16},
    {40, 40, 44}, {22, 22, 24}, {8, 12, 40},  {28, 56, 58}, {14, 54, 20}, {58, 56, 10},
    {56, 18, 18}, {40, 0, 0},   {54, 56, 52}, {63, 63, 63},
};

void vga_dac_set(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    plat_outb(VGA_DAC_WRITE_INDEX, index);
    plat_outb(VGA_DAC_DATA, red);
    plat_outb(VGA_DAC_DATA, green);
    plat_outb(VGA_DAC_DATA, blue);
}

void gfx_set_mode(uint8_t mode) { plat_video_set_mode(mode); }

void gfx_get_font(void) { plat_video_get_font(FONT_8X8, &gfx_font.seg, &gfx_font.off); }

void gfx_init_regs(void) {
    vga_seq_write(0x02, 0x0F);  // Map Mask: all four planes
    vga_gc_write(0x05, 0x00);   // Graphics Mode: write mode 0, read mode 0
    vga_gc_write(0x03, 0x00);   // Data Rotate / Function Select: replace
    vga_gc_write(0x01, 0x0F);   // Enable Set/Reset: every plane from Set/Reset
    vga_gc_write(0x00, 0x00);   // Set/Reset: colour 0
    vga_gc_write(0x08, 0xFF);   // Bit Mask: all eight pixels
}

void gfx_load_palette(void) {
    plat_inb(VGA_INPUT_STATUS_1);  // the next write to 3C0h is an address
    for (uint8_t i = 0; i < 16; i++) {
        plat_outb(VGA_ATTR, i);  // bit 5 clear: the picture is blanked meanwhile
        plat_outb(VGA_ATTR, i);
    }
    plat_outb(VGA_ATTR, ATTR_PALETTE_SOURCE);
    for (uint8_t i = 0; i < 16; i++)
        vga_dac_set(i, GFX_PALETTE[i][0], GFX_PALETTE[i][1], GFX_PALETTE[i][2]);
}
