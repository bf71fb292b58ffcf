// The drawing stages of the VGA comparison: the program's own drawing code
// on a fixed card, with the adapter's state read back after each stage.
// The same stages run on DOSBox (vga_dump_dos.cpp) and on the bench's VGA
// model (vga_compare.cpp), which then compares the two records.
#ifndef TESTS_DOS_VGA_STAGES_H
#define TESTS_DOS_VGA_STAGES_H

#include <stdint.h>

enum {
    VGA_PLANE_BYTES = 38400,  // 640x480 pixels, 80 bytes a row
    VGA_PLANE_COUNT = 4,
    VGA_DAC_BYTES = 256 * 3,
    VGA_ATTR_REGS = 21,  // 00h-14h
    VGA_FONT_BYTES = 128 * 8,
    VGA_STAGE_BYTES = VGA_PLANE_COUNT * VGA_PLANE_BYTES + VGA_DAC_BYTES + VGA_ATTR_REGS,
    VGA_STAGE_COUNT = 15
};

// Takes the next bytes of the record.
typedef void (*VgaEmit)(const uint8_t* data, uint16_t length);

// The name of stage `stage`, for messages.
const char* vga_stage_name(int stage);

// Fetches the font and emits its 128 glyphs, then draws every stage and
// emits after each its four planes (read through Read Map Select), the
// 256 DAC entries (through 3C7h/3C9h) and attribute registers 00h-14h.
// Leaves the display in mode 12h.
void vga_stages_run(VgaEmit emit);

#endif
