// The DOS build's scans of a far window and the table of its XOR runs. A
// scan loads each byte once, ascending, and stops at the first byte that is
// not the one expected. On the 8-bit bus a byte load waits for the whole ISA
// cycle, so the CPU time spent on each byte is what a 386 adds to it: the
// loops are unrolled, a byte costs a load, a compare and a jump not taken,
// and the expected bytes stay in registers.
#include "platform/platform.h"

namespace {

constexpr PlatXorRows make_xor_rows() {
    PlatXorRows t{};
    for (unsigned k = 0; k < 8; k++)
        for (unsigned b = 0; b < 256; b++) t.row[k][b] = (uint8_t)(b ^ k);
    return t;
}

// A byte at a time, for the bytes before and after the unrolled part (none
// on a whole page or block): each should be `want`, or with `xor_offset`
// its offset's low byte XOR `want`.
[[gnu::noinline]] uint16_t scan_bytes(uint16_t off, uint16_t end, uint8_t want, int xor_offset,
                                      uint8_t* got) {
    PlatFarWindow w;
    for (; off < end; off++) {
        uint8_t b = plat_far_peek(&w, off);
        if (b != (xor_offset ? (uint8_t)((uint8_t)off ^ want) : want)) {
            *got = b;
            return off;
        }
    }
    return end;
}

}  // namespace

// Constant data, made by the compiler: it is part of the image, and its
// rows start at multiples of 256.
alignas(256) const PlatXorRows plat_xor_rows = make_xor_rows();

uint16_t plat_far_scan(PlatFarWindow*, uint16_t off, uint16_t end, uint8_t want, uint8_t* got) {
    uint16_t head = (uint16_t)((off + 15u) & ~15u);
    if (head > end) head = end;
    uint16_t stop = (uint16_t)(end & ~15u);
    off = scan_bytes(off, head, want, 0, got);
    if (off < head) return off;
    if (off < stop) {
        // 16 bytes a turn from SI to DI; a wrong byte leaves its offset in SI
        // and the byte in AL, and CX non-zero.
        uint32_t si = off, ax, cx;
        asm volatile(
            "1:\n\t"
            ".irp k, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n\t"
            "movb %%gs:\\k(%%si), %%al\n\t"
            "cmpb %%dl, %%al\n\t"
            "jne .Lscan_wrong%=_\\k\n\t"
            ".endr\n\t"
            "addw $16, %%si\n\t"
            "cmpw %%di, %%si\n\t"
            "jb 1b\n\t"
            "xorw %%cx, %%cx\n\t"
            "jmp .Lscan_done%=\n\t"
            // Byte k jumps to the k-th last of a row of INCs: SI ends at it.
            ".irp k, 15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0\n"
            ".Lscan_wrong%=_\\k:\n\t"
            ".if \\k\n\tincw %%si\n\t.endif\n\t"
            ".endr\n\t"
            "movw $1, %%cx\n"
            ".Lscan_done%=:"
            : "+S"(si), "=&a"(ax), "=&c"(cx)
            : "D"((uint32_t)stop), "d"((uint32_t)want)
            : "cc");
        if (cx) {
            *got = (uint8_t)ax;
            return (uint16_t)si;
        }
        off = stop;
    }
    return scan_bytes(off, end, want, 0, got);
}

// The block's 64-byte quarters: the byte expected at quarter offset j is
// E XOR j, E its first byte's (the quarter's low byte XOR key). BL, BH, CL
// and CH hold E, E^1, E^2 and E^3 XOR 4a for the four bytes 4a to 4a+3, so
// that each byte is compared with a register; between two fours both pairs
// change by a constant XOR.
uint16_t plat_far_scan_xor(PlatFarWindow*, uint16_t off, uint16_t end, uint8_t key, uint8_t* got) {
    uint16_t head = (uint16_t)((off + 63u) & ~63u);
    if (head > end) head = end;
    uint16_t stop = (uint16_t)(end & ~63u);
    off = scan_bytes(off, head, key, 1, got);
    if (off < head) return off;
    if (off < stop) {
        uint32_t si = off, ax, bx, cx;
        asm volatile(
            "1:\n\t"
            "movw %%si, %%bx\n\t"
            "xorb %%dl, %%bl\n\t"
            "movb %%bl, %%bh\n\t"
            "xorb $1, %%bh\n\t"
            "movw %%bx, %%cx\n\t"
            "xorw $0x0202, %%cx\n\t"
            ".irp a, 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15\n\t"
            ".if \\a\n\t"
            "xorw $(((4 * \\a) ^ (4 * (\\a - 1))) * 0x0101), %%bx\n\t"
            "xorw $(((4 * \\a) ^ (4 * (\\a - 1))) * 0x0101), %%cx\n\t"
            ".endif\n\t"
            "movb %%gs:(4 * \\a)(%%si), %%al\n\t"
            "cmpb %%bl, %%al\n\t"
            "jne .Lxor_wrong%=_\\a\\()_0\n\t"
            "movb %%gs:(4 * \\a + 1)(%%si), %%al\n\t"
            "cmpb %%bh, %%al\n\t"
            "jne .Lxor_wrong%=_\\a\\()_1\n\t"
            "movb %%gs:(4 * \\a + 2)(%%si), %%al\n\t"
            "cmpb %%cl, %%al\n\t"
            "jne .Lxor_wrong%=_\\a\\()_2\n\t"
            "movb %%gs:(4 * \\a + 3)(%%si), %%al\n\t"
            "cmpb %%ch, %%al\n\t"
            "jne .Lxor_wrong%=_\\a\\()_3\n\t"
            ".endr\n\t"
            "addw $64, %%si\n\t"
            "cmpw %%di, %%si\n\t"
            "jb 1b\n\t"
            "xorw %%cx, %%cx\n\t"
            "jmp .Lxor_done%=\n\t"
            // Byte 4a+b jumps to the (4a+b)-th last of a row of INCs.
            ".irp a, 15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0\n\t"
            ".irp b, 3,2,1,0\n"
            ".Lxor_wrong%=_\\a\\()_\\b:\n\t"
            ".if \\a + \\b\n\tincw %%si\n\t.endif\n\t"
            ".endr\n\t"
            ".endr\n\t"
            "movw $1, %%cx\n"
            ".Lxor_done%=:"
            : "+S"(si), "=&a"(ax), "=&b"(bx), "=&c"(cx)
            : "D"((uint32_t)stop), "d"((uint32_t)key)
            : "cc");
        if (cx) {
            *got = (uint8_t)ax;
            return (uint16_t)si;
        }
        off = stop;
    }
    return scan_bytes(off, end, key, 1, got);
}
