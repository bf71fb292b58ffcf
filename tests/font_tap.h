// The text the program draws, read back through the ROM's font: for tests
// of the program's own code and of whole runs alike.
#ifndef TESTS_FONT_TAP_H
#define TESTS_FONT_TAP_H

#include <cstdint>
#include <string>

#include "simpc/bus.h"
#include "simpc/rom.h"

// Reads back the text the program draws: sits in front of the ROM block
// that holds the 8x8 font and notes the code of every glyph whose first row
// is read, which the text drawing does once for every character it draws.
struct FontTap {
    SimMemBlock rom;
    std::string text;
};

inline FontTap font_tap;

inline const uint32_t FONT_LINEAR = ((uint32_t)SIMROM_FONT_SEG << 4) + SIMROM_FONT_OFF;

inline uint8_t font_tap_read(void*, uint32_t addr) {
    uint32_t glyph_byte = addr - FONT_LINEAR;
    if (addr >= FONT_LINEAR && glyph_byte < 8u * SIMROM_FONT_GLYPHS && glyph_byte % 8 == 0)
        font_tap.text += (char)(glyph_byte / 8);
    const SimMemBlock& rom = font_tap.rom;
    return rom.direct_read ? rom.direct_read[addr & (SIM_BLOCK_SIZE - 1)] : rom.read(rom.ctx, addr);
}

inline void attach_font_tap() {
    font_tap.text.clear();
    font_tap.rom = simbus.blocks[FONT_LINEAR >> SIM_BLOCK_SHIFT];
    simbus_claim_mem(FONT_LINEAR, FONT_LINEAR, font_tap_read, nullptr, nullptr);
}

#endif
