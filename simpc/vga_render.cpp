// The picture a monitor shows of the VGA in its 640x480 16-colour planar
// layout: per pixel the four plane bits, the attribute palette (with Color
// Plane Enable and Color Select), the DAC, each 6-bit level widened to 8.
#include <cstring>

#include "simpc/vga.h"

// The DAC index the attribute controller sends for a 4-bit pixel value.
static uint8_t dac_index_of(uint8_t pixel) {
    const uint8_t* attr = simvga.regs.attr;
    uint8_t index = attr[ATTR_PALETTE_FIRST + (pixel & attr[ATTR_COLOR_PLANE_ENABLE] & 0x0F)];
    uint8_t select = attr[ATTR_COLOR_SELECT];
    if (attr[ATTR_MODE_CONTROL] & 0x80)  // palette bits 4-5 come from Color Select
        index = (uint8_t)((index & 0x0F) | (select & 0x03) << 4);
    index = (uint8_t)((index & 0x3F) | (select & 0x0C) << 4);
    return index & simvga.pel_mask;
}

static void dac_colour(uint8_t index, uint8_t* rgb) {
    for (int c = 0; c < 3; c++) rgb[c] = simvga_widen(simvga.dac[index][c]);
}

static void fill(uint8_t* rgb, const uint8_t* colour) {
    for (int i = 0; i < SIMVGA_WIDTH * SIMVGA_HEIGHT; i++) std::memcpy(rgb + 3 * i, colour, 3);
}

void simvga_render(uint8_t* rgb) {
    uint8_t colour[3] = {0, 0, 0};
    // Text modes are not drawn: a program on this PC writes text through DOS.
    bool graphics = simvga.regs.gc[GC_MISC] & 0x01;
    bool screen_off = simvga.regs.seq[SEQ_CLOCKING_MODE] & 0x20;
    if (!graphics || screen_off) return fill(rgb, colour);
    if (!(simvga.attr_address & ATTR_ADDRESS_PAS)) {
        // While the CPU owns the palette the display shows only the overscan.
        dac_colour(simvga.regs.attr[ATTR_OVERSCAN] & simvga.pel_mask, colour);
        return fill(rgb, colour);
    }
    uint8_t lut[16][3];
    for (uint8_t v = 0; v < 16; v++) dac_colour(dac_index_of(v), lut[v]);
    uint8_t* out = rgb;
    for (int y = 0; y < SIMVGA_HEIGHT; y++) {
        for (int col = 0; col < SIMVGA_ROW_BYTES; col++) {
            uint32_t off = (uint32_t)(y * SIMVGA_ROW_BYTES + col);
            uint8_t b0 = simvga_plane_byte(0, off), b1 = simvga_plane_byte(1, off);
            uint8_t b2 = simvga_plane_byte(2, off), b3 = simvga_plane_byte(3, off);
            for (int bit = 7; bit >= 0; bit--) {
                uint8_t v = (uint8_t)(((b0 >> bit) & 1) | ((b1 >> bit) & 1) << 1 |
                                      ((b2 >> bit) & 1) << 2 | ((b3 >> bit) & 1) << 3);
                std::memcpy(out, lut[v], 3);
                out += 3;
            }
        }
    }
}
