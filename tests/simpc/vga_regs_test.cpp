// The sequencer and graphics controller as index/data register pairs: each
// register reads back what was written, within the bits it has, and the
// index ports read back the index.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/vga_ports.h"

namespace {

typedef VgaFixture VgaRegsTest;

struct RegCase {
    bool graphics_controller;  // else the sequencer
    uint8_t index;
    uint8_t written;
    uint8_t read_back;
};

// The unused bits of each register, from the register layouts.
const RegCase REG_CASES[] = {
    {false, SEQ_MAP_MASK, 0xFA, 0x0A},
    {false, SEQ_MEMORY_MODE, 0xFF, 0x0E},
    {false, SEQ_CLOCKING_MODE, 0x21, 0x21},
    {true, GC_SET_RESET, 0xF5, 0x05},
    {true, GC_ENABLE_SET_RESET, 0x3C, 0x0C},
    {true, GC_COLOR_COMPARE, 0x0A, 0x0A},
    {true, GC_DATA_ROTATE, 0xFF, 0x1F},
    {true, GC_READ_MAP_SELECT, 0x07, 0x03},
    {true, GC_MODE, 0xFF, 0x7B},
    {true, GC_MISC, 0x05, 0x05},
    {true, GC_COLOR_DONT_CARE, 0xF7, 0x07},
    {true, GC_BIT_MASK, 0x81, 0x81},
};

class VgaRegCaseTest : public VgaRegsTest, public ::testing::WithParamInterface<RegCase> {};

TEST_P(VgaRegCaseTest, RegisterReadsBackItsBits) {
    const RegCase& c = GetParam();
    if (c.graphics_controller) {
        gc_out(c.index, c.written);
        EXPECT_EQ(simbus_port_read(0x3CE), c.index);
        EXPECT_EQ(gc_in(c.index), c.read_back);
    } else {
        seq_out(c.index, c.written);
        EXPECT_EQ(simbus_port_read(0x3C4), c.index);
        EXPECT_EQ(seq_in(c.index), c.read_back);
    }
}

// seq_02 or gc_08: the register group and index, as the test's name.
std::string reg_case_name(const ::testing::TestParamInfo<RegCase>& info) {
    char name[16];
    snprintf(name, sizeof name, "%s_%02X", info.param.graphics_controller ? "gc" : "seq",
             info.param.index);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaRegCaseTest, ::testing::ValuesIn(REG_CASES), reg_case_name);

TEST_F(VgaRegsTest, UndecodedIndexesChangeNothing) {
    SimVgaRegs before = simvga.regs;
    seq_out(0x05, 0x12);
    gc_out(0x09, 0x34);
    EXPECT_EQ(seq_in(0x05), 0xFF);
    EXPECT_EQ(gc_in(0x09), 0xFF);
    EXPECT_EQ(memcmp(&before, &simvga.regs, sizeof before), 0);
}

TEST_F(VgaRegsTest, MiscOutputReadsBackAtItsReadPort) {
    simbus_port_write(0x3C2, 0x67);
    EXPECT_EQ(simbus_port_read(0x3CC), 0x67);
}

TEST_F(VgaRegsTest, InputStatusShowsRetraceWithinAFrameOfReads) {
    bool retrace = false, display_toggles = false;
    uint8_t last = simbus_port_read(0x3DA);
    for (int i = 0; i < 200; i++) {
        uint8_t s = simbus_port_read(0x3DA);
        if (s & 0x08) retrace = true;
        if ((s ^ last) & 0x01) display_toggles = true;
        last = s;
    }
    EXPECT_TRUE(retrace);
    EXPECT_TRUE(display_toggles);
}

}  // namespace
