// The VGA's video memory against the register semantics: latches, the four
// write modes, set/reset with its enable, rotate, function select, bit
// mask, map mask, and the two read modes.
#include <gtest/gtest.h>

#include <cstring>

#include "simpc/bus.h"
#include "simpc/vga.h"
#include "tests/vga_ports.h"

namespace {

// Checks video memory against results worked out by hand, using bus reads and writes for the
// access and simvga_plane_byte and simvga_latch_byte to look inside. Two tables drive the write
// modes and read mode 1; separate tests cover the plain read, the address window and odd/even
// addressing. A write case depends on order: the planes are filled, a bus read loads the latches,
// the registers are set, and only then comes the write under test. Registers that a test does not
// set keep the state the fixture gives them.
typedef VgaFixture VgaMemTest;

TEST_F(VgaMemTest, ReadLoadsAllFourLatchesAndReturnsTheReadMap) {
    vga_store(0x1234, 0x11, 0x22, 0x33, 0x44);
    for (uint8_t map = 0; map < 4; map++) {
        gc_out(GC_READ_MAP_SELECT, map);
        // The stored bytes are multiples of 0x11, so map 2 must return 0x11 * 3 = 0x33.
        EXPECT_EQ(simbus_mem_read(VRAM + 0x1234), 0x11 * (map + 1)) << "map " << int(map);
    }
    EXPECT_EQ(simvga_latch_byte(0), 0x11);
    EXPECT_EQ(simvga_latch_byte(1), 0x22);
    EXPECT_EQ(simvga_latch_byte(2), 0x33);
    EXPECT_EQ(simvga_latch_byte(3), 0x44);
}

// One write case: the registers, the latched byte (read from a source
// address first), the CPU byte, and what each plane then holds.
struct WriteCase {
    // Also becomes the test's name once other characters are replaced, so two cases must still
    // differ after that.
    const char* name;
    uint8_t write_mode;
    // In rotate_function, bits 0-2 are the rotate count and bits 3-4 the function: 0x08 is AND,
    // 0x10 OR and 0x18 XOR.
    uint8_t set_reset, enable_set_reset, rotate_function, bit_mask, map_mask;
    uint8_t latched[4];  // stored at the source address, loaded by a read
    // Differs from the expected byte wherever a plane is to be written, so a lost write shows up;
    // a plane that the map mask shuts out must still hold it.
    uint8_t old[4];      // stored at the target address before the write
    uint8_t cpu;
    // For example, set/reset on all planes with bit mask 0x81 over a latched 0x3C gives 0x3C |
    // 0x81 = 0xBD.
    uint8_t expected[4];
};

// Expected bytes are worked out by hand from the register definitions.
const WriteCase WRITE_CASES[] = {
    {"mode0 plain byte to all planes",
     0,
     0x00,
     0x00,
     0x00,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0xA5,
     {0xA5, 0xA5, 0xA5, 0xA5}},
    {"mode0 map mask keeps planes 1 and 3",
     0,
     0x00,
     0x00,
     0x00,
     0xFF,
     0x05,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0xA5,
     {0xA5, 9, 0xA5, 9}},
    {"mode0 set/reset on every plane ignores the CPU byte",
     0,
     0x05,
     0x0F,
     0x00,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0x3C,
     {0xFF, 0x00, 0xFF, 0x00}},
    {"mode0 set/reset enabled on planes 0 and 1 only",
     0,
     0x02,
     0x03,
     0x00,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0x3C,
     {0x00, 0xFF, 0x3C, 0x3C}},
    {"mode0 bit mask keeps latched bits",
     0,
     0x0F,
     0x0F,
     0x00,
     0x81,
     0x0F,
     {0x00, 0x3C, 0x42, 0x7E},
     {9, 9, 9, 9},
     0,
     {0x81, 0xBD, 0xC3, 0xFF}},
    {"mode0 masked write takes latches, not the target's old bytes",
     0,
     0x00,
     0x0F,
     0x00,
     0x0F,
     0x0F,
     {0xF0, 0xF0, 0xF0, 0xF0},
     {0xAA, 0xAA, 0xAA, 0xAA},
     0,
     {0xF0, 0xF0, 0xF0, 0xF0}},
    {"mode0 rotate right by 3",
     0,
     0x00,
     0x00,
     0x03,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0x81,
     {0x30, 0x30, 0x30, 0x30}},
    {"mode0 AND with latches",
     0,
     0x00,
     0x00,
     0x08,
     0xFF,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     {9, 9, 9, 9},
     0x3C,
     {0x30, 0x0C, 0x3C, 0x00}},
    {"mode0 OR with latches",
     0,
     0x00,
     0x00,
     0x10,
     0xFF,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     {9, 9, 9, 9},
     0x3C,
     {0xFC, 0x3F, 0xFF, 0x3C}},
    {"mode0 XOR with latches under a bit mask",
     0,
     0x00,
     0x00,
     0x18,
     0xF0,
     0x0F,
     {0xF0, 0x0F, 0xFF, 0x00},
     {9, 9, 9, 9},
     0x3C,
     {0xC0, 0x3F, 0xCF, 0x30}},
    {"mode0 set/reset XOR latches",
     0,
     0x03,
     0x0F,
     0x18,
     0xFF,
     0x0F,
     {0x0F, 0x0F, 0x0F, 0x0F},
     {9, 9, 9, 9},
     0,
     {0xF0, 0xF0, 0x0F, 0x0F}},
    {"mode1 copies the latches, ignoring mask and function",
     1,
     0x0F,
     0x0F,
     0x18,
     0x00,
     0x0B,
     {0x12, 0x34, 0x56, 0x78},
     {9, 9, 9, 9},
     0xFF,
     {0x12, 0x34, 9, 0x78}},
    {"mode2 CPU bits 0-3 are the colour",
     2,
     0x00,
     0x00,
     0x00,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0xF6,
     {0x00, 0xFF, 0xFF, 0x00}},
    {"mode2 under a bit mask, no rotation",
     2,
     0x00,
     0x0F,
     0x03,
     0x18,
     0x0F,
     {0x81, 0x81, 0x81, 0x81},
     {9, 9, 9, 9},
     0x09,
     {0x99, 0x81, 0x81, 0x99}},
    {"mode2 OR with latches",
     2,
     0x00,
     0x00,
     0x10,
     0xFF,
     0x0F,
     {0x01, 0x02, 0x04, 0x08},
     {9, 9, 9, 9},
     0x05,
     {0xFF, 0x02, 0xFF, 0x08}},
    {"mode3 rotated CPU byte ANDs the bit mask, colour from set/reset",
     3,
     0x06,
     0x00,
     0x01,
     0xF0,
     0x0F,
     {0x00, 0x00, 0xFF, 0x0F},
     {9, 9, 9, 9},
     0xE0,
     {0x00, 0x70, 0xFF, 0x0F}},
    {"mode3 ignores enable set/reset",
     3,
     0x09,
     0x00,
     0x00,
     0xFF,
     0x0F,
     {0, 0, 0, 0},
     {9, 9, 9, 9},
     0x0F,
     {0x0F, 0x00, 0x00, 0x0F}},
};

// Joins the VGA fixture to the parameter interface, so that each case starts from the fixture's
// set-up and can call GetParam.
class VgaWriteTest : public VgaMemTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(VgaWriteTest, PlanesHoldWhatTheWriteModeDefines) {
    const WriteCase& c = GetParam();
    // Two separate addresses let a case tell latches from old contents. With bit mask 0x0F, zero
    // data, 0xF0 latched and 0xAA at the target, the result must be 0xF0; keeping the target's own
    // bits would give 0xA0.
    const uint32_t source = 0x0100, target = 0x0200;
    vga_store(source, c.latched[0], c.latched[1], c.latched[2], c.latched[3]);
    vga_store(target, c.old[0], c.old[1], c.old[2], c.old[3]);
    // Canary bytes either side of the target must survive.
    vga_store(target - 1, 0x5A, 0x5A, 0x5A, 0x5A);
    vga_store(target + 1, 0x5A, 0x5A, 0x5A, 0x5A);
    // Has to follow the stores and be the last read before the write, since any later read would
    // replace the latches.
    simbus_mem_read(VRAM + source);  // loads the latches
    seq_out(SEQ_MAP_MASK, c.map_mask);
    // The bare write mode leaves the read mode and odd/even bits of this register at zero.
    gc_out(GC_MODE, c.write_mode);
    gc_out(GC_SET_RESET, c.set_reset);
    gc_out(GC_ENABLE_SET_RESET, c.enable_set_reset);
    gc_out(GC_DATA_ROTATE, c.rotate_function);
    gc_out(GC_BIT_MASK, c.bit_mask);
    // In the rotated write mode 3 case, 0xE0 turned right by 1 is 0x70, and bit mask 0xF0 keeps
    // all of it. Plane 1 has its set/reset bit on and a zero latch, so it ends as 0x70; plane 3
    // has the bit off and keeps its latched 0x0F.
    simbus_mem_write(VRAM + target, c.cpu);
    for (int p = 0; p < 4; p++) {
        EXPECT_EQ(simvga_plane_byte(p, target), c.expected[p]) << "plane " << p;
        EXPECT_EQ(simvga_plane_byte(p, target - 1), 0x5A) << "plane " << p;
        EXPECT_EQ(simvga_plane_byte(p, target + 1), 0x5A) << "plane " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaWriteTest, ::testing::ValuesIn(WRITE_CASES),
                         [](const ::testing::TestParamInfo<WriteCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so "mode0 rotate right by 3" becomes
                             // mode0_rotate_right_by_3. The cast to unsigned char matters because
                             // isalnum is undefined for negative values.
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!isalnum((unsigned char)ch)) ch = '_';
                             return n;
                         });

// Read mode 1: pixel colours of one byte, compare colour and care mask.
struct CompareCase {
    // The bits at one position in the four bytes form a pixel's colour, with plane 0 as the lowest
    // bit. In 0x55, 0x33, 0x0F, 0x01, bit 1 reads 0, 1, 1, 0, which is colour 6.
    uint8_t planes[4];
    // A set bit in care makes its plane count in the comparison; a clear bit leaves it out.
    uint8_t compare, care;
    uint8_t expected;
};

// The rows share one pixel pattern and vary only compare and care. In the last row colour 15 also
// has plane 2 set, but its plane 3 bit differs from the compare value, so bit 0 stays clear and
// the result is 0x0E.
const CompareCase COMPARE_CASES[] = {
    // Pixels 0-7 (bit 7 first) have colours 0,1,2,3,4,5,6,15.
    {{0x55, 0x33, 0x0F, 0x01}, 0x0F, 0x0F, 0x01},
    {{0x55, 0x33, 0x0F, 0x01}, 0x05, 0x0F, 0x04},
    {{0x55, 0x33, 0x0F, 0x01}, 0x00, 0x0F, 0x80},
    // Plane 0 only: the odd colours 1, 3, 5 and 15.
    {{0x55, 0x33, 0x0F, 0x01}, 0x01, 0x01, 0x55},
    // Don't care about every plane: every pixel matches.
    {{0x55, 0x33, 0x0F, 0x01}, 0x0A, 0x00, 0xFF},
    // Planes 2 and 3 only, colour 4 there: pixels with colours 4, 5, 6.
    {{0x55, 0x33, 0x0F, 0x01}, 0x04, 0x0C, 0x0E},
};

class VgaCompareTest : public VgaMemTest, public ::testing::WithParamInterface<CompareCase> {};

TEST_P(VgaCompareTest, ReadMode1MarksMatchingPixels) {
    const CompareCase& c = GetParam();
    vga_store(0x40, c.planes[0], c.planes[1], c.planes[2], c.planes[3]);
    // Bit 3 selects read mode 1; the write mode bits stay zero.
    gc_out(GC_MODE, 0x08);
    gc_out(GC_COLOR_COMPARE, c.compare);
    gc_out(GC_COLOR_DONT_CARE, c.care);
    EXPECT_EQ(simbus_mem_read(VRAM + 0x40), c.expected);
    EXPECT_EQ(simvga_latch_byte(2), c.planes[2]);  // read mode 1 loads the latches too
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaCompareTest, ::testing::ValuesIn(COMPARE_CASES),
                         [](const ::testing::TestParamInfo<CompareCase>& info) {
                             char name[40];
                             // The case index keeps the names unique even if two rows share the
                             // same compare and care values.
                             snprintf(name, sizeof name, "compare_%X_care_%X_case_%zu",
                                      info.param.compare, info.param.care, info.index);
                             return std::string(name);
                         });

TEST_F(VgaMemTest, MemoryMapSelectDecidesTheWindow) {
    struct Case {
        // Bits 2-3 select the window: 0 is A0000h-BFFFFh, 1 is A0000h-AFFFFh, 2 is B0000h-B7FFFh
        // and 3 is B8000h-BFFFFh.
        uint8_t misc;
        uint32_t addr;
        bool decoded;
        // Where the byte lands in the plane. With misc 0x01, B0010h is 0x10010 into the window but
        // lands at 0x0010, since a plane's offsets span 64 KB.
        uint32_t offset;
    } cases[] = {
        {0x05, 0xA0010, true, 0x0010}, {0x05, 0xB0010, false, 0}, {0x01, 0xB0010, true, 0x0010},
        {0x09, 0xB0010, true, 0x0010}, {0x09, 0xA0010, false, 0}, {0x0D, 0xB8010, true, 0x0010},
        {0x0D, 0xB0010, false, 0},
    };
    for (const Case& c : cases) {
        // The decoded cases share one offset, so a byte left by an earlier case could pass for a
        // fresh write.
        std::memset(simvga.planes, 0, sizeof simvga.planes);
        gc_out(GC_MISC, c.misc);
        simbus_mem_write(c.addr, 0x77);
        EXPECT_EQ(simvga_plane_byte(2, c.offset), c.decoded ? 0x77 : 0x00)
            << std::hex << "misc " << int(c.misc) << " addr " << c.addr;
        // An address outside the window reads as 0xFF, not as the cleared memory's 0x00.
        EXPECT_EQ(simbus_mem_read(c.addr), c.decoded ? 0x77 : 0xFF) << std::hex << c.addr;
    }
}

TEST_F(VgaMemTest, OddEvenAddressingSplitsPlanesByAddressBit0) {
    // Writes follow the sequencer's setting and reads the graphics controller's, so both are
    // switched for the bytes to come back at the addresses they were written to.
    seq_out(SEQ_MEMORY_MODE, 0x02);  // odd/even writes
    gc_out(GC_MODE, 0x10);           // odd/even reads
    simbus_mem_write(VRAM + 0x20, 'A');
    simbus_mem_write(VRAM + 0x21, 0x1E);
    EXPECT_EQ(simvga_plane_byte(0, 0x20), 'A');
    EXPECT_EQ(simvga_plane_byte(1, 0x20), 0x1E);
    EXPECT_EQ(simvga_plane_byte(2, 0x20), 'A');
    EXPECT_EQ(simvga_plane_byte(3, 0x20), 0x1E);
    // Address bit 0 only picked the planes, so the byte written at 0x21 sits at offset 0x20 and
    // this offset stays empty.
    EXPECT_EQ(simvga_plane_byte(0, 0x21), 0x00);
    EXPECT_EQ(simbus_mem_read(VRAM + 0x20), 'A');
    EXPECT_EQ(simbus_mem_read(VRAM + 0x21), 0x1E);
}

}  // namespace
