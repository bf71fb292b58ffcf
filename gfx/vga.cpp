// Mode set, font pointer, the drawing registers (write mode 0 with
// set/reset on all planes) and the program's palette.
#include "gfx/vga.h"

#include "platform/platform.h"

enum { FONT_8X8 = 0x03 };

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
    vga_seq_write(VGA_SEQ_MAP_MASK, 0x0F);        // all four planes
    vga_gc_write(VGA_GC_MODE, 0x00);              // write mode 0, read mode 0
    vga_gc_write(VGA_GC_DATA_ROTATE, 0x00);       // no rotation, replace
    vga_gc_write(VGA_GC_ENABLE_SET_RESET, 0x0F);  // every plane from Set/Reset
    vga_gc_write(VGA_GC_SET_RESET, 0x00);         // colour 0
    vga_gc_write(VGA_GC_BIT_MASK, 0xFF);          // all eight pixels
}

void gfx_load_palette(void) {
    plat_inb(VGA_INPUT_STATUS_1);  // the next write to 3C0h is an address
    for (uint8_t i = 0; i < 16; i++) {
        plat_outb(VGA_ATTR, i);  // bit 5 clear: the picture is blanked meanwhile
        plat_outb(VGA_ATTR, i);
    }
    plat_outb(VGA_ATTR, VGA_ATTR_PALETTE_SOURCE);
    for (uint8_t i = 0; i < 16; i++)
        vga_dac_set(i, GFX_PALETTE[i][0], GFX_PALETTE[i][1], GFX_PALETTE[i][2]);
}
