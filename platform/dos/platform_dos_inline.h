// The DOS build's port and far-memory accesses, inline so that the bank
// tests' loops stay a few instructions a byte. Far bytes go through FS
// (loaded on every access) and GS (loaded by plat_far_open only): the
// compiler never uses either, and ES stays as the compiler expects (equal
// to DS, for its string instructions) but inside the window's string runs,
// which load it and put it back. Each access is a volatile asm, so the
// compiler can neither merge, reorder nor drop one.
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

// The runs of a window are string instructions where one does exactly the
// accesses of the plain loop: rep stosb and rep movsb store one byte per
// offset, ascending, through ES, which holds the window's segment (GS) for
// the instruction and the program's (DS) again after it. A compare string
// instruction would not do for the scans: it keeps no byte, and the byte
// read at a wrong offset is wanted; they are unrolled loads instead.
inline void plat_far_fill(PlatFarWindow*, uint16_t off, uint16_t count, uint8_t value) {
    uint32_t di = off, cx = count, scratch;
    asm volatile(
        "movw %%gs, %w2\n\tmovw %w2, %%es\n\t"
        "rep stosb\n\t"
        "movw %%ds, %w2\n\tmovw %w2, %%es"
        : "+D"(di), "+c"(cx), "=&r"(scratch)
        : "a"(value)
        : "cc");
}

// Row k of the table is the bytes 0-255 each XOR k: the bytes of a 256-byte
// block whose key is k, and, 8 at a time in another order, those of any
// key whose low three bits are k (see plat_far_fill_xor).
struct PlatXorRows {
    uint8_t row[8][256];
};
extern const PlatXorRows plat_xor_rows;

// The 32 runs of 8 bytes of a block: run a holds the offsets' low bytes a*8
// to a*8+7 XOR key, which are row key&7 of the table from (a*8) XOR
// (key&F8h) on. Each run is one rep movsb from the table.
inline void plat_far_fill_xor(PlatFarWindow*, uint16_t block, uint8_t key) {
    uint32_t di = block, base = (uint32_t)(uintptr_t)plat_xor_rows.row[key & 7] | (key & 0xF8u);
    uint32_t si, cx, scratch;
    asm volatile(
        "movw %%gs, %w2\n\tmovw %w2, %%es\n\t"
        ".irp run, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,"
        "27,28,29,30,31\n\t"
        "movw %w5, %%si\n\t"
        ".if \\run\n\txorw $(\\run * 8), %%si\n\t.endif\n\t"
        "movw $8, %%cx\n\t"
        "rep movsb\n\t"
        ".endr\n\t"
        "movw %%ds, %w2\n\tmovw %w2, %%es"
        : "+D"(di), "=&S"(si), "=&r"(scratch), "=&c"(cx)
        : "m"(plat_xor_rows), "r"(base)
        : "cc");
}

// Defined in far_scan.cpp: unrolled, so that a byte costs less CPU time than
// the bus cycle it waits for.
uint16_t plat_far_scan(PlatFarWindow* w, uint16_t off, uint16_t end, uint8_t want, uint8_t* got);
uint16_t plat_far_scan_xor(PlatFarWindow* w, uint16_t off, uint16_t end, uint8_t key, uint8_t* got);

#endif
