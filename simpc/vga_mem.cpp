// The VGA's video memory: four 64 KB planes behind the CPU window that the
// graphics controller's memory map selects in A0000h-BFFFFh. Every CPU read
// loads the four latches; writes combine the CPU byte, Set/Reset, the
// latches and the Bit Mask by the write mode, into the planes of Map Mask.
// The planes sit side by side in one word per offset, so each step works on
// all four at once; what the registers ask for is worked out when one of
// them is written (simvga_mem_derive), not on every access.
#include <algorithm>

#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint32_t { WINDOW_FIRST = 0xA0000, WINDOW_LAST = 0xBFFFF };

// A 4-bit colour or plane set as a planes word: all ones in the byte of
// every plane whose bit is set.
static constexpr uint32_t spread_planes(unsigned bits) {
    return (bits & 1 ? 0xFFu : 0) | (bits & 2 ? 0xFF00u : 0) | (bits & 4 ? 0xFF0000u : 0) |
           (bits & 8 ? 0xFF000000u : 0);
}

static constexpr uint32_t SPREAD_PLANES[16] = {
    spread_planes(0),  spread_planes(1),  spread_planes(2),  spread_planes(3),
    spread_planes(4),  spread_planes(5),  spread_planes(6),  spread_planes(7),
    spread_planes(8),  spread_planes(9),  spread_planes(10), spread_planes(11),
    spread_planes(12), spread_planes(13), spread_planes(14), spread_planes(15)};

// The same byte in all four planes.
static inline uint32_t all_planes(uint8_t byte) { return byte * 0x01010101u; }

static inline uint8_t rotate_right(uint8_t value, int count) {
    return (uint8_t)(value >> count | value << ((8 - count) & 7));
}

void simvga_mem_derive() {
    const uint8_t* gc = simvga.regs.gc;
    const uint8_t* seq = simvga.regs.seq;
    SimVgaMemState& m = simvga.mem;
    switch ((gc[GC_MISC] >> 2) & 3) {
        case 0:  // A0000h-BFFFFh, 128 KB over 64 KB planes
            m.window_first = 0xA0000, m.window_size = 0x20000;
            break;
        case 1:
            m.window_first = 0xA0000, m.window_size = 0x10000;
            break;
        case 2:
            m.window_first = 0xB0000, m.window_size = 0x8000;
            break;
        default:
            m.window_first = 0xB8000, m.window_size = 0x8000;
            break;
    }
    m.odd_even_write = !(seq[SEQ_MEMORY_MODE] & 0x04);
    m.odd_even_read = gc[GC_MODE] & 0x10;
    m.read_compare = gc[GC_MODE] & 0x08;
    m.read_map = gc[GC_READ_MAP_SELECT] & 3;
    m.write_mode = gc[GC_MODE] & 3;
    m.rotate = gc[GC_DATA_ROTATE] & 7;
    m.function = (gc[GC_DATA_ROTATE] >> 3) & 3;
    m.map_mask = SPREAD_PLANES[seq[SEQ_MAP_MASK] & 0x0F];
    m.set_reset = SPREAD_PLANES[gc[GC_SET_RESET] & 0x0F];
    m.enable_set_reset = SPREAD_PLANES[gc[GC_ENABLE_SET_RESET] & 0x0F];
    m.bit_mask = all_planes(gc[GC_BIT_MASK]);
    m.compare = SPREAD_PLANES[gc[GC_COLOR_COMPARE] & 0x0F];
    m.dont_care = SPREAD_PLANES[gc[GC_COLOR_DONT_CARE] & 0x0F];
    m.set_reset_fill = m.write_mode == 0 && m.enable_set_reset == 0xFFFFFFFFu &&
                       m.function == GC_FUNC_REPLACE && m.map_mask == 0xFFFFFFFFu &&
                       !m.odd_even_write;
    m.fill_paint = m.set_reset & m.bit_mask;
}

void simvga_mem_set_reset_changed() {
    SimVgaMemState& m = simvga.mem;
    m.set_reset = SPREAD_PLANES[simvga.regs.gc[GC_SET_RESET] & 0x0F];
    m.fill_paint = m.set_reset & m.bit_mask;
}

void simvga_mem_bit_mask_changed() {
    SimVgaMemState& m = simvga.mem;
    m.bit_mask = all_planes(simvga.regs.gc[GC_BIT_MASK]);
    m.fill_paint = m.set_reset & m.bit_mask;
}

static uint8_t vga_mem_read(void*, uint32_t addr) {
    const SimVgaMemState& m = simvga.mem;
    uint32_t o = addr - m.window_first;
    if (o >= m.window_size) return 0xFF;  // outside the selected window
    o &= SIMVGA_PLANE_SIZE - 1;
    unsigned map = m.read_map;
    if (m.odd_even_read) {  // address bit 0 picks plane 0/1 or 2/3
        map = (map & 2) | (o & 1);
        o &= ~1u;
    }
    uint32_t latches = simvga.latches = simvga.planes[o];
    if (!m.read_compare) return (uint8_t)(latches >> (8 * map));
    // Read mode 1: a bit is 1 where the pixel matches Color Compare in every
    // plane that Color Don't Care includes.
    uint32_t differs = (latches ^ m.compare) & m.dont_care;
    differs |= differs >> 16;
    differs |= differs >> 8;
    return (uint8_t)~differs;
}

static inline uint32_t apply_function(uint32_t data, uint32_t latches, uint8_t function) {
    switch (function) {
        case GC_FUNC_AND:
            return data & latches;
        case GC_FUNC_OR:
            return data | latches;
        case GC_FUNC_XOR:
            return data ^ latches;
        default:
            return data;
    }
}

// Any write mode, function and plane set. Out of line, so that the common
// case in vga_mem_write needs no registers saved.
[[gnu::noinline]] static void write_planes(uint32_t o, uint8_t value) {
    const SimVgaMemState& m = simvga.mem;
    uint32_t planes = m.map_mask;
    if (m.odd_even_write) {  // address bit 0 picks planes 0 and 2 or 1 and 3
        planes &= (o & 1) ? spread_planes(0x0A) : spread_planes(0x05);
        o &= ~1u;
    }
    uint32_t latches = simvga.latches;
    uint32_t result = latches;  // write mode 1: the latches as they are
    if (m.write_mode != 1) {
        uint32_t rotated = all_planes(rotate_right(value, m.rotate));
        uint32_t data, mask = m.bit_mask;
        switch (m.write_mode) {
            case 0:
                data = (m.set_reset & m.enable_set_reset) | (rotated & ~m.enable_set_reset);
                break;
            case 2:
                data = SPREAD_PLANES[value & 0x0F];
                break;
            default:  // write mode 3: the rotated byte narrows the Bit Mask
                data = m.set_reset;
                mask &= rotated;
                break;
        }
        result = (apply_function(data, latches, m.function) & mask) | (latches & ~mask);
    }
    simvga.planes[o] = (simvga.planes[o] & ~planes) | (result & planes);
}

static void vga_mem_write(void*, uint32_t addr, uint8_t value) {
    const SimVgaMemState& m = simvga.mem;
    uint32_t o = addr - m.window_first;
    if (o >= m.window_size) return;
    o &= SIMVGA_PLANE_SIZE - 1;
    // The same result as write_planes for this register setting, in which
    // neither the CPU byte nor the function nor Map Mask plays a part.
    if (m.set_reset_fill) {
        simvga.planes[o] = (simvga.latches & ~m.bit_mask) | m.fill_paint;
        return;
    }
    write_planes(o, value);
}

// A run of writes of one byte inside one bus block.
static void vga_mem_write_run(void*, uint32_t addr, uint32_t count, uint8_t value) {
    const SimVgaMemState& m = simvga.mem;
    uint32_t first = addr - m.window_first;
    bool in_window = first < m.window_size && count <= m.window_size - first;
    uint32_t o = first & (SIMVGA_PLANE_SIZE - 1);
    if (m.set_reset_fill && in_window && o + count <= SIMVGA_PLANE_SIZE) {
        // Exact: a write changes neither latches nor registers, so with this
        // setting each write of the run stores this same word.
        uint32_t word = (simvga.latches & ~m.bit_mask) | m.fill_paint;
        std::fill(simvga.planes + o, simvga.planes + o + count, word);
        return;
    }
    for (uint32_t i = 0; i < count; i++) vga_mem_write(nullptr, addr + i, value);
}

void simvga_mem_attach() {
    simvga_mem_derive();
    simbus_claim_mem(WINDOW_FIRST, WINDOW_LAST, vga_mem_read, vga_mem_write, nullptr);
    simbus_set_write_run(WINDOW_FIRST, WINDOW_LAST, vga_mem_write_run);
}
