// The system ROM: plain storage on the bus for reads, no write path.
#include "simpc/rom.h"

#include <cstring>

#include "simpc/bus.h"

SimRom simrom;

void simrom_attach() {
    std::memset(simrom.image, 0xFF, sizeof simrom.image);
    std::memcpy(simrom.image + SIMROM_FONT_OFF, SIMROM_FONT_8X8, sizeof SIMROM_FONT_8X8);
    simbus_claim_mem(SIMROM_FIRST, SIMROM_FIRST + SIMROM_SIZE - 1, nullptr, nullptr, nullptr);
    for (uint32_t off = 0; off < SIMROM_SIZE; off += SIM_BLOCK_SIZE)
        simbus_set_direct(SIMROM_FIRST + off, simrom.image + off, nullptr);
}

void simrom_load_font(const uint8_t glyphs[SIMROM_FONT_GLYPHS * 8]) {
    std::memcpy(simrom.image + SIMROM_FONT_OFF, glyphs, SIMROM_FONT_GLYPHS * 8);
}
