// int 10h: set video mode and get font information. A mode set programs
// the VGA the way a video BIOS does: the mode's register table, Palette
// Address Source on, the default DAC colours, video memory cleared. It
// works on the adapter's state directly, so the bus counts only the
// program's own cycles.
#include "simpc/bios_video.h"

#include <cstdio>
#include <cstring>

SimBiosVideo simbios;

// The palette registers of both modes: the 16 EGA colours, brown (14h) in
// place of dark yellow.
#define SIMBIOS_EGA_PALETTE \
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F

const SimVgaRegs SIMBIOS_MODE_12H = {
    0xE3,                            // Miscellaneous Output: 25 MHz clock, 480 lines
    {0x03, 0x01, 0x0F, 0x00, 0x06},  // Reset, Clocking Mode, Map Mask (all), -, Memory Mode
    {
        0x00, 0x00, 0x00, 0x00, 0x00,  // Set/Reset .. Read Map Select
        0x00,                          // GC_MODE: write mode 0, read mode 0
        0x05,                          // GC_MISC: graphics, A0000h-AFFFFh
        0x0F,                          // GC_COLOR_DONT_CARE
        0xFF,                          // GC_BIT_MASK
    },
    {
        SIMBIOS_EGA_PALETTE,
        0x01,  // ATTR_MODE_CONTROL: graphics
        0x00,  // ATTR_OVERSCAN
        0x0F,  // ATTR_COLOR_PLANE_ENABLE
        0x00,  // ATTR_PEL_PANNING
        0x00,  // ATTR_COLOR_SELECT
    },
};

const SimVgaRegs SIMBIOS_MODE_03H = {
    0x67,                            // Miscellaneous Output: 28 MHz clock, 400 lines
    {0x03, 0x00, 0x03, 0x00, 0x02},  // 9-dot characters, planes 0-1, odd/even
    {
        0x00, 0x00, 0x00, 0x00, 0x00,  // Set/Reset .. Read Map Select
        0x10,                          // GC_MODE: odd/even reads
        0x0E,                          // GC_MISC: text, B8000h-BFFFFh, chained
        0x00,                          // GC_COLOR_DONT_CARE
        0xFF,                          // GC_BIT_MASK
    },
    {
        SIMBIOS_EGA_PALETTE,
        0x0C,  // ATTR_MODE_CONTROL: text, line graphics, blink
        0x00,  // ATTR_OVERSCAN
        0x0F,  // ATTR_COLOR_PLANE_ENABLE
        0x08,  // ATTR_PEL_PANNING: 9-dot characters
        0x00,  // ATTR_COLOR_SELECT
    },
};

enum { TEXT_BUFFER_BYTES = 0x8000, BLANK_CHAR = 0x20, BLANK_ATTR = 0x07, EGA_COLOURS = 64 };

// The DAC of the 16-colour modes holds the 64 EGA colours: index bits
// 0-2 are blue, green and red at two thirds (2Ah), bits 3-5 add a third
// (15h) of each. The entries above stay black.
static void load_default_dac() {
    std::memset(simvga.dac, 0, sizeof simvga.dac);
    for (int i = 0; i < EGA_COLOURS; i++)
        for (int c = 0; c < 3; c++) {
            int primary = 2 - c;  // red is bit 2 (and 5), blue bit 0 (and 3)
            simvga.dac[i][c] =
                (uint8_t)(((i >> primary) & 1) * 0x2A + ((i >> (primary + 3)) & 1) * 0x15);
        }
    simvga.pel_mask = 0xFF;
    simvga.dac_write_index = simvga.dac_read_index = 0;
    simvga.dac_write_step = simvga.dac_read_step = 0;
}

static void clear_video_memory(uint8_t mode) {
    std::memset(simvga.planes, 0, sizeof simvga.planes);
    if (mode != 0x03) return;
    // Text: blank characters in light grey, codes in plane 0, attributes in 1.
    for (uint32_t off = 0; off < TEXT_BUFFER_BYTES; off++) {
        simvga_set_plane_byte(0, off, BLANK_CHAR);
        simvga_set_plane_byte(1, off, BLANK_ATTR);
    }
}

static void set_mode(uint8_t al, const SimRegs& r) {
    uint8_t mode = al & 0x7F;  // bit 7: keep video memory
    const SimVgaRegs* table = mode == 0x12   ? &SIMBIOS_MODE_12H
                              : mode == 0x03 ? &SIMBIOS_MODE_03H
                                             : nullptr;
    if (!table) {
        char msg[96];
        snprintf(msg, sizeof msg, "BIOS video mode %02Xh is not supported (int 10h AX=%04Xh)", mode,
                 r.ax);
        throw SimError(msg);
    }
    simvga.regs = *table;
    simvga_mem_derive();
    simvga.seq_index = simvga.gc_index = 0;
    simvga.attr_data_next = false;
    simvga.attr_address = ATTR_ADDRESS_PAS;  // the palette back to the display
    load_default_dac();
    if (!(al & 0x80)) clear_video_memory(mode);
    simbios.mode = mode;
    simbios.mode_sets++;
}

void simbios_attach() {
    SimRegs r = {};
    r.ax = 0x0003;
    set_mode(0x03, r);
    simbios.mode_sets = 0;
    simbios.font_request = SimRegs{};
    simbios.font_requests = 0;
}

void simbios_int10(SimRegs& r) {
    uint8_t ah = r.ax >> 8;
    if (ah == 0x00) {
        set_mode((uint8_t)r.ax, r);
        return;
    }
    if (r.ax == 0x1130 && (r.bx >> 8) == 0x03) {
        simbios.font_request = r;
        simbios.font_requests++;
        r.es = SIMBIOS_FONT_SEG;
        r.bp = SIMBIOS_FONT_OFF;
        r.cx = 8;   // bytes per character
        r.dx = 24;  // rows on screen less one
        return;
    }
    char msg[96];
    snprintf(msg, sizeof msg, "unknown BIOS video function int 10h AX=%04Xh BX=%04Xh", r.ax, r.bx);
    throw SimError(msg);
}
