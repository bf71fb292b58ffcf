// The platform layer of the DOS build: BIOS video and DOS console calls.
// Ports and far memory are inline, in platform_dos_inline.h.
#include "platform/platform.h"

// BIOS int 10h may destroy BP on some adapters, so it is saved around the
// call; every other general register is treated as lost.
void plat_video_set_mode(uint8_t mode) {
    uint32_t ax = mode;  // AH=00h: set mode
    asm volatile("push %%ebp\n\tint $0x10\n\tpop %%ebp"
                 : "+a"(ax)
                 :
                 : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

// AX=1130h returns the font in ES:BP. Every input register but AX and BH is
// 0, the segment registers too (a BIOS may read more than it documents);
// DS, ES and BP are put back at once, since the compiler relies on DS and
// ES being the program's segment.
void plat_video_get_font(uint8_t which, uint16_t* seg, uint16_t* off) {
    uint32_t ax = 0x1130, bx = (uint32_t)which << 8, cx = 0, dx = 0, si = 0, di = 0;
    asm volatile(
        "push %%ebp\n\tpushl %%ds\n\tpushl %%es\n\t"
        "xorl %%ebp, %%ebp\n\tmovw %%bp, %%ds\n\tmovw %%bp, %%es\n\t"
        "int $0x10\n\t"
        "movw %%es, %%ax\n\tmovw %%bp, %%bx\n\t"
        "popl %%es\n\tpopl %%ds\n\tpop %%ebp"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "+S"(si), "+D"(di)
        :
        : "memory", "cc");
    *seg = (uint16_t)ax;
    *off = (uint16_t)bx;
}

int plat_key_waiting(void) {
    uint32_t ax = 0x0B00;
    asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
    return (uint8_t)ax != 0;
}

uint8_t plat_key_read(void) {
    uint32_t ax = 0x0800;
    asm volatile("int $0x21" : "+a"(ax) : : "memory", "cc");
    return (uint8_t)ax;
}

// CX:DX is the count; AL, the midnight flag, is not needed: a caller that
// spans midnight sees the count start again and allows for it.
uint32_t plat_ticks(void) {
    uint32_t ax = 0x0000, cx = 0, dx = 0;
    asm volatile("int $0x1a" : "+a"(ax), "+c"(cx), "+d"(dx) : : "memory", "cc");
    return (uint32_t)(uint16_t)cx << 16 | (uint16_t)dx;
}

// Under plain DOS nobody answers AX=1680h and the call returns as it came.
void plat_idle(void) {
    uint32_t ax = 0x1680;
    asm volatile("int $0x2f" : "+a"(ax) : : "ebx", "ecx", "edx", "esi", "edi", "memory", "cc");
}

void plat_exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(0x4C00u | code) : "memory");
    __builtin_unreachable();
}
