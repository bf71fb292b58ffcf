// The BIOS video services of int 10h: mode set (12h and 03h) and the 8x8
// font pointer.
#ifndef SIMPC_BIOS_VIDEO_H
#define SIMPC_BIOS_VIDEO_H

#include <cstdint>

#include "simpc/rom.h"
#include "simpc/sim_error.h"
#include "simpc/vga.h"

enum : uint16_t { SIMBIOS_FONT_SEG = SIMROM_FONT_SEG, SIMBIOS_FONT_OFF = SIMROM_FONT_OFF };

struct SimBiosVideo {
    uint8_t mode;        // the last mode set
    uint32_t mode_sets;  // how many mode sets were made
    // The registers of the last get-font call as the caller set them, so
    // that what a program leaves in the other registers can be seen.
    SimRegs font_request;
    uint32_t font_requests;
};

extern SimBiosVideo simbios;

// The registers the BIOS programs for each video mode it knows.
extern const SimVgaRegs SIMBIOS_MODE_12H;
extern const SimVgaRegs SIMBIOS_MODE_03H;

// Sets text mode 03h as the power-on self test does (the VGA must be
// attached), then counts no mode set yet.
void simbios_attach();
// Serves one int 10h call; an unknown function is a SimError naming it.
void simbios_int10(SimRegs& regs);

#endif
