// The VGA's video memory: four 64 KB planes behind the CPU window that the
// graphics controller's memory map selects in A0000h-BFFFFh. Every CPU read
// loads the four latches; writes combine the CPU byte, Set/Reset, the
// latches and the Bit Mask by the write mode, into the planes of Map Mask.
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint32_t { WINDOW_FIRST = 0xA0000, WINDOW_LAST = 0xBFFFF };

// The plane offset of a CPU address, or -1 where the memory map does not
// decode it (GC_MISC bits 2-3).
static inline int32_t plane_offset(uint32_t addr) {
    uint32_t a = addr - WINDOW_FIRST;
    switch ((simvga.regs.gc[GC_MISC] >> 2) & 3) {
        case 0:
            return (int32_t)(a & 0xFFFF);  // A0000h-BFFFFh, 128 KB over 64 KB planes
        case 1:
            return a < 0x10000 ? (int32_t)a : -1;  // A0000h-AFFFFh
        case 2:
            return a >= 0x10000 && a < 0x18000 ? (int32_t)(a - 0x10000) : -1;  // B0000h
        default:
            return a >= 0x18000 ? (int32_t)(a - 0x18000) : -1;  // B8000h-BFFFFh
    }
}

// All ones where bit `plane` of a colour is set, all zeros where not.
static inline uint8_t expand_bit(uint8_t colour, int plane) {
    return (colour >> plane) & 1 ? 0xFF : 0x00;
}

// A Set/Reset colour as four plane bytes side by side, plane 0 in the low
// byte: all ones where the colour has the plane's bit.
static constexpr uint32_t set_reset_planes(unsigned colour) {
    return (colour & 1 ? 0xFFu : 0) | (colour & 2 ? 0xFF00u : 0) | (colour & 4 ? 0xFF0000u : 0) |
           (colour & 8 ? 0xFF000000u : 0);
}

static constexpr uint32_t SET_RESET_PLANES[16] = {
    set_reset_planes(0),  set_reset_planes(1),  set_reset_planes(2),  set_reset_planes(3),
    set_reset_planes(4),  set_reset_planes(5),  set_reset_planes(6),  set_reset_planes(7),
    set_reset_planes(8),  set_reset_planes(9),  set_reset_planes(10), set_reset_planes(11),
    set_reset_planes(12), set_reset_planes(13), set_reset_planes(14), set_reset_planes(15)};

static inline uint8_t rotate_right(uint8_t value, int count) {
    return (uint8_t)(value >> count | value << ((8 - count) & 7));
}

static uint8_t vga_mem_read(void*, uint32_t addr) {
    int32_t off = plane_offset(addr);
    if (off < 0) return 0xFF;
    const uint8_t* gc = simvga.regs.gc;
    uint32_t o = (uint32_t)off;
    uint8_t map = gc[GC_READ_MAP_SELECT] & 3;
    if (gc[GC_MODE] & 0x10) {  // odd/even: address bit 0 picks plane 0/1 or 2/3
        map = (uint8_t)((map & 2) | (o & 1));
        o &= ~1u;
    }
    for (int p = 0; p < SIMVGA_PLANES; p++) simvga.latch[p] = simvga.plane[p][o];
    if (!(gc[GC_MODE] & 0x08)) return simvga.latch[map];
    // Read mode 1: a bit is 1 where the pixel matches Color Compare in every
    // plane that Color Don't Care includes.
    uint8_t differs = 0;
    for (int p = 0; p < SIMVGA_PLANES; p++)
        if ((gc[GC_COLOR_DONT_CARE] >> p) & 1)
            differs |= simvga.latch[p] ^ expand_bit(gc[GC_COLOR_COMPARE], p);
    return (uint8_t)~differs;
}

static inline uint8_t apply_function(uint8_t data, uint8_t latch, uint8_t function) {
    switch (function) {
        case GC_FUNC_AND:
            return data & latch;
        case GC_FUNC_OR:
            return data | latch;
        case GC_FUNC_XOR:
            return data ^ latch;
        default:
            return data;
    }
}

// Any write mode, function and plane set: byte `o` of the planes in `planes`.
// Out of line, so that the common case in vga_mem_write needs no registers
// saved.
[[gnu::noinline]] static void write_planes(uint32_t o, uint8_t planes, uint8_t value) {
    const uint8_t* gc = simvga.regs.gc;
    uint8_t write_mode = gc[GC_MODE] & 3;
    uint8_t rotated = rotate_right(value, gc[GC_DATA_ROTATE] & 7);
    uint8_t function = (gc[GC_DATA_ROTATE] >> 3) & 3;
    uint8_t bit_mask = gc[GC_BIT_MASK];
    for (int p = 0; p < SIMVGA_PLANES; p++) {
        if (!((planes >> p) & 1)) continue;
        uint8_t latch = simvga.latch[p];
        uint8_t data, mask = bit_mask;
        switch (write_mode) {
            case 0:
                data =
                    (gc[GC_ENABLE_SET_RESET] >> p) & 1 ? expand_bit(gc[GC_SET_RESET], p) : rotated;
                break;
            case 1:  // the latches as they are, whatever the function and mask
                simvga.plane[p][o] = latch;
                continue;
            case 2:
                data = expand_bit(value, p);
                break;
            default:  // write mode 3: the rotated byte narrows the Bit Mask
                data = expand_bit(gc[GC_SET_RESET], p);
                mask = rotated & bit_mask;
                break;
        }
        uint8_t result = apply_function(data, latch, function);
        simvga.plane[p][o] = (uint8_t)((result & mask) | (latch & ~mask));
    }
}

static void vga_mem_write(void*, uint32_t addr, uint8_t value) {
    int32_t off = plane_offset(addr);
    if (off < 0) return;
    const uint8_t* gc = simvga.regs.gc;
    uint32_t o = (uint32_t)off;
    uint8_t planes = simvga.regs.seq[SEQ_MAP_MASK] & 0x0F;
    if (!(simvga.regs.seq[SEQ_MEMORY_MODE] & 0x04)) {  // odd/even addressing
        planes &= (o & 1) ? 0x0A : 0x05;
        o &= ~1u;
    }
    // What the program's drawing does all the time: write mode 0 with
    // Set/Reset on every plane, into all four planes, replacing the masked
    // bits. The same result as write_planes, without its switches: the four
    // planes side by side in one word, plane 0 in the low byte.
    if (planes == 0x0F && (gc[GC_MODE] & 3) == 0 && (gc[GC_ENABLE_SET_RESET] & 0x0F) == 0x0F &&
        ((gc[GC_DATA_ROTATE] >> 3) & 3) == GC_FUNC_REPLACE) {
        uint32_t mask = gc[GC_BIT_MASK] * 0x01010101u;
        uint32_t colour = SET_RESET_PLANES[gc[GC_SET_RESET] & 0x0F];
        const uint8_t* l = simvga.latch;
        uint32_t latches =
            (uint32_t)l[0] | (uint32_t)l[1] << 8 | (uint32_t)l[2] << 16 | (uint32_t)l[3] << 24;
        uint32_t result = (colour & mask) | (latches & ~mask);
        simvga.plane[0][o] = (uint8_t)result;
        simvga.plane[1][o] = (uint8_t)(result >> 8);
        simvga.plane[2][o] = (uint8_t)(result >> 16);
        simvga.plane[3][o] = (uint8_t)(result >> 24);
        return;
    }
    write_planes(o, planes, value);
}

void simvga_mem_attach() {
    simbus_claim_mem(WINDOW_FIRST, WINDOW_LAST, vga_mem_read, vga_mem_write, nullptr);
}
