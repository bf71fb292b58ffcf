// The BIOS video services of int 10h: mode set and the 8x8 font pointer.
#ifndef SIMPC_BIOS_VIDEO_H
#define SIMPC_BIOS_VIDEO_H

#include <cstdint>

#include "simpc/sim_error.h"

enum : uint16_t { SIMBIOS_FONT_SEG = 0xF000, SIMBIOS_FONT_OFF = 0xFA6E };

struct SimBiosVideo {
    uint8_t mode;        // the last mode set
    uint32_t mode_sets;  // how many mode sets were made
};

extern SimBiosVideo simbios;

// Starts in text mode 03h.
void simbios_attach();
// Serves one int 10h call; an unknown function is a SimError naming it.
void simbios_int10(SimRegs& regs);

#endif
