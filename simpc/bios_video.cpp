// int 10h: set video mode and get font information.
#include "simpc/bios_video.h"

#include <cstdio>

SimBiosVideo simbios;

void simbios_attach() {
    simbios.mode = 0x03;
    simbios.mode_sets = 0;
}

void simbios_int10(SimRegs& r) {
    uint8_t ah = r.ax >> 8;
    if (ah == 0x00) {
        simbios.mode = r.ax & 0x7F;
        simbios.mode_sets++;
        return;
    }
    if (r.ax == 0x1130 && (r.bx >> 8) == 0x03) {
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
