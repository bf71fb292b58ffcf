// The DOS build's port and far-memory accesses, inline so that the bank
// tests' loops stay a few instructions a byte. Far bytes go through FS: the
// compiler never uses it, and it keeps ES as the compiler expects (equal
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

#endif
