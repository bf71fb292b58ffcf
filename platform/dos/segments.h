// The segments of a DOS program of ours, for DOS-only code (the start-up
// code and the DOS test programs): the PSP, which the start-up code keeps
// before DS leaves it, and the data segment (DS, which is also SS, and ES
// outside the far window's string runs).
#ifndef PLATFORM_DOS_SEGMENTS_H
#define PLATFORM_DOS_SEGMENTS_H

#include <stdint.h>

extern "C" uint16_t dos_psp_segment;

inline uint16_t dos_data_segment(void) {
    uint16_t ds;
    asm("movw %%ds, %w0" : "=r"(ds));
    return ds;
}

// The segment whose offset 0 is the byte at `near_address` of the data
// segment, which must lie on a paragraph (16 bytes).
inline uint16_t dos_segment_of(const void* near_address) {
    return (uint16_t)(dos_data_segment() + (uint16_t)((uintptr_t)near_address >> 4));
}

#endif
