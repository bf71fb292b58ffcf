// The DOS build's port and far-memory accesses, inline so that the bank
// tests' loops stay a few instructions a byte. Far bytes go through FS
// (loaded on every access) and GS (loaded by plat_far_open only): the
// compiler never uses either, and ES stays as the compiler expects (equal
// to DS, for its string instructions). Each access is a volatile asm, so
// the compiler can neither merge, reorder nor drop one.
#ifndef PLATFORM_DOS_PLATFORM_DOS_INLINE_H
#define PLATFORM_DOS_PLATFORM_DOS_INLINE_H

#include <stdint.h>

inline uint8_t plat_inb(uint16_t port) {
    uint8_t value;
    asm volatile("inb %w1, %b0" : "=a"(value) : "Nd"(port));
    return value;
}

inline void plat_outb(uint16_t port, uint8_t value) {
    asm volatile("outb %b0, %w1" : : "a"(value), "Nd"(port));
}

inline uint8_t plat_peek(uint16_t seg, uint16_t off) {
    uint8_t value;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%2), %b0"
                 : "=q"(value)
                 : "r"(seg), "r"((uint32_t)off));
    return value;
}

inline void plat_poke(uint16_t seg, uint16_t off, uint8_t value) {
    asm volatile("movw %w0, %%fs\n\tmovb %b2, %%fs:(%1)"
                 :
                 : "r"(seg), "r"((uint32_t)off), "q"(value));
}

// One byte store after the other, as plat_poke makes them.
inline void plat_poke_run(uint16_t seg, uint16_t off, uint16_t count, uint8_t value) {
    for (uint16_t end = (uint16_t)(off + count); off != end; off++) plat_poke(seg, off, value);
}

// On DOS a far window is GS: every access in it is the one load or store
// the hardware sees, so there is nothing to count and nothing to close.
struct PlatFarWindow {};

inline PlatFarWindow plat_far_open(uint16_t seg) {
    asm volatile("movw %w0, %%gs" : : "r"(seg));
    return PlatFarWindow();
}

// The offset is handed over as a memory operand, so that the compiler may
// fold a constant into the address (GS:1[BX] for the byte after GS:[BX]);
// the near byte it names is never touched, only its address is used.
inline uint8_t* plat_far_address(uint16_t off) { return (uint8_t*)(uintptr_t)off; }

inline uint8_t plat_far_peek(PlatFarWindow*, uint16_t off) {
    uint8_t value;
    asm volatile("movb %%gs:%1, %b0" : "=q"(value) : "m"(*plat_far_address(off)));
    return value;
}

inline void plat_far_poke(PlatFarWindow*, uint16_t off, uint8_t value) {
    asm volatile("movb %b1, %%gs:%0" : "=m"(*plat_far_address(off)) : "q"(value));
}

inline void plat_far_close(PlatFarWindow*) {}

#endif
