// The system ROM at F0000h-FFFFFh: reads give the ROM image (FFh where
// nothing is stored), writes are ignored. It holds the 8x8 font that the
// video BIOS hands out for the character codes 00h-7Fh.
#ifndef SIMPC_ROM_H
#define SIMPC_ROM_H

#include <cstdint>

enum : uint32_t {
    SIMROM_FIRST = 0xF0000,
    SIMROM_SIZE = 0x10000,
    SIMROM_FONT_SEG = 0xF000,
    SIMROM_FONT_OFF = 0xFA6E,
    SIMROM_FONT_GLYPHS = 128
};

// The glyphs of codes 00h-7Fh, 8 rows from the top, bit 7 leftmost; built
// from a console font by tools/psf_font.
extern const uint8_t SIMROM_FONT_8X8[SIMROM_FONT_GLYPHS][8];

struct SimRom {
    uint8_t image[SIMROM_SIZE];
};

extern SimRom simrom;

// Fills the image and maps it read-only at F0000h.
void simrom_attach();
// Puts another ROM's glyphs of codes 00h-7Fh (8 rows each) in place of the
// converted font.
void simrom_load_font(const uint8_t glyphs[SIMROM_FONT_GLYPHS * 8]);

#endif
