// Gathering the wrong bytes of a page in registers while the page is read
// on: their masks and their offsets, for the fault record and the evidence
// to take at once at the page's end. Inline, so that the loop that reads
// keeps the runs in registers.
#ifndef MEMTEST_FAULT_GATHER_H
#define MEMTEST_FAULT_GATHER_H

#include <stdint.h>

// The masks of a run of further mismatching bytes of one bank, gathered in
// one register while a page is read on, so that a faulty page costs no
// memory traffic a byte: each wrong byte ORs in the byte read (bits 0-7),
// its complement (bits 8-15), its wrong bits (bits 16-23) and their
// complement (bits 24-31). The result holds the OR of the bytes read, the
// complement of their AND, the OR of their wrong bits and the complement
// of the AND of those. A run starts at FAULT_GATHER_NONE.
typedef uint32_t FaultGather;
enum : uint32_t { FAULT_GATHER_NONE = 0 };

// Adds one wrong byte: `read` where `want` was written. Inline, so that the
// loop that reads on keeps the run in a register.
inline FaultGather fault_gather(FaultGather run, uint8_t read, uint8_t want) {
    return run | (((uint32_t)read * 0x0101u ^ 0xFF00u) |
                  ((uint32_t)(uint8_t)(read ^ want) * 0x0101u ^ 0xFF00u) << 16);
}

// The offsets of the same run of wrong bytes, gathered beside their masks:
// each ORs in its offset in the page (bits 0-13) and the offset's
// complement (bits 16-29), so that the result holds the OR of the offsets
// and the complement of their AND. A run starts at FAULT_PLACES_NONE.
typedef uint32_t FaultPlaces;
enum : uint32_t { FAULT_PLACES_NONE = 0, FAULT_OFFSET_BITS = 0x3FFF };

inline FaultPlaces fault_place(FaultPlaces places, unsigned off) {
    return places | (uint32_t)off | (uint32_t)(off ^ FAULT_OFFSET_BITS) << 16;
}

#endif
