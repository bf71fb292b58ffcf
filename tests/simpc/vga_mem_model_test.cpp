// The VGA's video memory against a plain model that works plane by plane,
// bit by bit, straight from the register definitions: for many register
// settings, latches and CPU bytes, a read returns and a write leaves in
// every plane what the model says, and bytes nearby stay as they were.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>

#include "simpc/bus.h"
#include "simpc/vga.h"
#include "tests/vga_ports.h"

namespace {

// Runs 4000 random rounds in which the simulated VGA and a small model get the same plane bytes,
// registers, read and write, and must agree. In each round the read comes first, since it loads
// the latches that the write then blends with. Sources lie at 0x7FA-0x7FD and targets at
// 0x800-0x803, inside a window of 0x7F8-0x807, so there are neighbours on both sides to catch
// stray writes.
enum { AREA = 16, AREA_FIRST = 0x7F8 };  // the offsets the cases touch

// The registers of one case, as the program would write them.
struct Setting {
    uint8_t map_mask, memory_mode;
    uint8_t set_reset, enable_set_reset, color_compare, rotate_function, read_map, mode, dont_care,
        bit_mask;
};

// The model's memory: plane p, offset AREA_FIRST + i.
struct Model {
    uint8_t plane[4][AREA];
    // Filled by model_read and used by model_write, so a read has to come first; a new Model holds
    // indeterminate bytes here.
    uint8_t latch[4];
};

int bit(uint8_t byte, int n) { return (byte >> n) & 1; }

// Loads the latches in both read modes before it works out the result, as model_write depends on
// them. The offset must lie inside the window, because it is used as an index without a check.
uint8_t model_read(Model& m, const Setting& s, uint32_t off) {
    int map = s.read_map & 3;
    if (s.mode & 0x10) {  // odd/even
        // Address bit 0 replaces the low bit of the map number: read map 2 at offset 0x7FB reads
        // plane 3 at 0x7FA.
        map = (map & 2) | (int)(off & 1);
        off &= ~1u;
    }
    for (int p = 0; p < 4; p++) m.latch[p] = m.plane[p][off - AREA_FIRST];
    if (!(s.mode & 0x08)) return m.latch[map];
    uint8_t result = 0;
    for (int pixel = 0; pixel < 8; pixel++) {
        // A set bit in dont_care means that the plane is compared, a clear bit that it is ignored.
        // With dont_care 0 nothing can fail and the result is 0xFF.
        bool match = true;
        for (int p = 0; p < 4; p++)
            if (bit(s.dont_care, p) && bit(m.latch[p], pixel) != bit(s.color_compare, p))
                match = false;
        if (match) result |= (uint8_t)(1 << pixel);
    }
    return result;
}

// Works on single bits, 0 or 1. Function 0 falls through to the last return and passes the data on
// unchanged.
int model_function(int data, int latch, int function) {
    switch (function) {
        case 1:
            return data & latch;
        case 2:
            return data | latch;
        case 3:
            return data ^ latch;
    }
    return data;
}

void model_write(Model& m, const Setting& s, uint32_t off, uint8_t cpu) {
    int planes = s.map_mask & 0x0F;
    if (!(s.memory_mode & 0x04)) {  // odd/even
        // Even addresses reach planes 0 and 2, odd ones planes 1 and 3, at the even offset in both
        // cases. With map mask 0x0F, offset 0x801 writes planes 1 and 3 at 0x800.
        planes &= (off & 1) ? 0x0A : 0x05;
        off &= ~1u;
    }
    int count = s.rotate_function & 7, function = (s.rotate_function >> 3) & 3;
    // Rotates right. For 0x81 and count 3, 0x10 | 0x1020 is cut to 0x30. With count 0 the & 7
    // turns the left shift of 8 into 0, which leaves the byte as it is.
    uint8_t rotated = (uint8_t)(cpu >> count | cpu << ((8 - count) & 7));
    for (int p = 0; p < 4; p++) {
        if (!bit((uint8_t)planes, p)) continue;
        if ((s.mode & 3) == 1) {  // the latches as they are, whatever else is set
            m.plane[p][off - AREA_FIRST] = m.latch[p];
            continue;
        }
        uint8_t out = 0;
        for (int pixel = 0; pixel < 8; pixel++) {
            int latch = bit(m.latch[p], pixel), data, use_mask = bit(s.bit_mask, pixel), result;
            switch (s.mode & 3) {
                case 0:
                    data = bit(s.enable_set_reset, p) ? bit(s.set_reset, p) : bit(rotated, pixel);
                    break;
                case 2:
                    // One CPU bit per plane, so all eight pixels get the same colour; the rotation
                    // plays no part.
                    data = bit(cpu, p);
                    break;
                default:
                    // Write mode 3 takes the colour from set/reset whatever the enable bits say,
                    // and the rotated CPU byte only narrows the bit mask.
                    data = bit(s.set_reset, p);
                    use_mask &= bit(rotated, pixel);
                    break;
            }
            // A pixel outside the mask takes the latched bit, not the plane's old one, so it can
            // change too.
            result = use_mask ? model_function(data, latch, function) : latch;
            out |= (uint8_t)(result << pixel);
        }
        m.plane[p][off - AREA_FIRST] = out;
    }
}

// Writes every field of Setting, so none of these registers keeps a value from the round before.
void apply(const Setting& s) {
    seq_out(SEQ_MAP_MASK, s.map_mask);
    seq_out(SEQ_MEMORY_MODE, s.memory_mode);
    gc_out(GC_SET_RESET, s.set_reset);
    gc_out(GC_ENABLE_SET_RESET, s.enable_set_reset);
    gc_out(GC_COLOR_COMPARE, s.color_compare);
    gc_out(GC_DATA_ROTATE, s.rotate_function);
    gc_out(GC_READ_MAP_SELECT, s.read_map);
    gc_out(GC_MODE, s.mode);
    gc_out(GC_COLOR_DONT_CARE, s.dont_care);
    gc_out(GC_BIT_MASK, s.bit_mask);
}

typedef VgaFixture VgaMemModelTest;

TEST_F(VgaMemModelTest, ReadsAndWritesAgreeWithThePlaneByPlaneModel) {
    // The fixed seed gives the same rounds on each run, so a failing round can be repeated. An
    // added or removed draw changes the cases that follow it.
    std::mt19937 rng(12345);
    auto byte = [&rng] { return (uint8_t)(rng() & 0xFF); };
    for (int round = 0; round < 4000; round++) {
        Setting s;
        s.map_mask = byte() & 0x0F;
        s.memory_mode = (byte() & 1) ? 0x06 : 0x02;
        s.set_reset = byte() & 0x0F;
        s.enable_set_reset = byte() & 0x0F;
        s.color_compare = byte() & 0x0F;
        s.rotate_function = byte() & 0x1F;
        s.read_map = byte() & 0x03;
        // Keeps the write mode (bits 0-1), the read mode (bit 3) and odd/even reads (bit 4), which
        // are the bits the model handles.
        s.mode = byte() & 0x1B;
        s.dont_care = byte() & 0x0F;
        s.bit_mask = byte();
        // Half of the rounds in the setting the drawing uses.
        if (round % 2) {
            // In write mode 0 with set/reset enabled on each plane, the CPU byte and the rotate
            // count have no effect on what is stored.
            s.map_mask = 0x0F, s.memory_mode = 0x06, s.enable_set_reset = 0x0F;
            s.rotate_function &= 0x07, s.mode &= 0x08;
        }
        Model m;
        for (int p = 0; p < 4; p++)
            for (int i = 0; i < AREA; i++) {
                m.plane[p][i] = byte();
                simvga_set_plane_byte(p, AREA_FIRST + i, m.plane[p][i]);
            }
        apply(s);
        uint32_t source = AREA_FIRST + 2 + (rng() % 4), target = AREA_FIRST + 8 + (rng() % 4);
        uint8_t cpu = byte();
        SCOPED_TRACE(testing::Message()
                     << "round " << round << std::hex << ": map mask " << int(s.map_mask)
                     << ", memory mode " << int(s.memory_mode) << ", set/reset " << int(s.set_reset)
                     << "/" << int(s.enable_set_reset) << ", rotate/function "
                     << int(s.rotate_function) << ", mode " << int(s.mode) << ", compare "
                     << int(s.color_compare) << "/" << int(s.dont_care) << ", read map "
                     << int(s.read_map) << ", bit mask " << int(s.bit_mask) << ", source " << source
                     << ", target " << target << ", cpu " << int(cpu));
        ASSERT_EQ(simbus_mem_read(VRAM + source), model_read(m, s, source));
        // Compared before the write, so a wrong latch is reported as such and not as a wrong plane
        // byte.
        for (int p = 0; p < 4; p++) ASSERT_EQ(simvga_latch_byte(p), m.latch[p]) << "latch " << p;
        simbus_mem_write(VRAM + target, cpu);
        model_write(m, s, target, cpu);
        for (int p = 0; p < 4; p++)
            for (int i = 0; i < AREA; i++)
                ASSERT_EQ(simvga_plane_byte(p, AREA_FIRST + i), m.plane[p][i])
                    << "plane " << p << " offset " << std::hex << AREA_FIRST + i;
    }
}

}  // namespace
