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

// AX=1130h returns the font in ES:BP; ES is put back at once, since the
// compiler relies on ES being equal to DS.
void plat_video_get_font(uint8_t which, uint16_t* seg, uint16_t* off) {
    uint32_t ax = 0x1130, bx = (uint32_t)which << 8;
    uint16_t font_seg, font_off;
    asm volatile(
        "push %%ebp\n\tpushl %%es\n\t"
        "int $0x10\n\t"
        "movw %%es, %w0\n\tmovw %%bp, %w1\n\t"
        "popl %%es\n\tpop %%ebp"
        : "=&r"(font_seg), "=&r"(font_off), "+a"(ax), "+b"(bx)
        :
        : "ecx", "edx", "memory", "cc");
    *seg = font_seg;
    *off = font_off;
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

void plat_exit(uint8_t code) {
    asm volatile("int $0x21" : : "a"(0x4C00u | code) : "memory");
    __builtin_unreachable();
}
