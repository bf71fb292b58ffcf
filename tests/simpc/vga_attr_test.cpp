// The attribute controller: the address/data flip-flop on port 3C0h, its
// reset by reading 3DAh, register read-back at 3C1h, and the Palette
// Address Source bit that blanks the picture while it is clear.
#include <gtest/gtest.h>

#include <vector>

#include "tests/vga_ports.h"

namespace {

typedef VgaFixture VgaAttrTest;

TEST_F(VgaAttrTest, AddressAndDataAlternateFromTheStatusRead) {
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x25);  // address 5, palette to the display
    simbus_port_write(0x3C0, 0x3A);  // data
    simbus_port_write(0x3C0, 0x26);  // an address again
    simbus_port_write(0x3C0, 0x11);
    EXPECT_EQ(simvga.regs.attr[5], 0x3A);
    EXPECT_EQ(simvga.regs.attr[6], 0x11);
    EXPECT_EQ(simbus_port_read(0x3C0), 0x26);  // the address register
    EXPECT_EQ(simbus_port_read(0x3C1), 0x11);  // the addressed register
}

TEST_F(VgaAttrTest, StatusReadBetweenAddressAndDataRestartsWithAnAddress) {
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x26);
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x27);  // taken as an address, not as data for 6
    simbus_port_write(0x3C0, 0x2B);
    EXPECT_EQ(simvga.regs.attr[6], 0x06);  // the reset value, untouched
    EXPECT_EQ(simvga.regs.attr[7], 0x2B);
}

TEST_F(VgaAttrTest, ReadingRegistersDoesNotMoveTheFlipFlop) {
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x23);
    simbus_port_read(0x3C1);
    simbus_port_read(0x3C0);
    simbus_port_write(0x3C0, 0x09);  // still the data byte for register 3
    EXPECT_EQ(simvga.regs.attr[3], 0x09);
}

struct AttrMaskCase {
    uint8_t index, written, read_back;
};

const AttrMaskCase ATTR_MASK_CASES[] = {
    {0x00, 0xFF, 0x3F},                     // palette registers are 6 bits
    {0x0F, 0xC1, 0x01},                     //
    {ATTR_MODE_CONTROL, 0xFF, 0xEF},        // bit 4 is reserved
    {ATTR_OVERSCAN, 0xA5, 0xA5},            //
    {ATTR_COLOR_PLANE_ENABLE, 0xFF, 0x3F},  //
    {ATTR_PEL_PANNING, 0xFF, 0x0F},         //
    {ATTR_COLOR_SELECT, 0xFF, 0x0F},        //
};

class VgaAttrMaskTest : public VgaAttrTest, public ::testing::WithParamInterface<AttrMaskCase> {};

TEST_P(VgaAttrMaskTest, RegisterKeepsItsBits) {
    const AttrMaskCase& c = GetParam();
    attr_out(c.index, c.written);
    EXPECT_EQ(attr_in(c.index), c.read_back);
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaAttrMaskTest, ::testing::ValuesIn(ATTR_MASK_CASES),
                         [](const ::testing::TestParamInfo<AttrMaskCase>& info) {
                             char name[16];
                             snprintf(name, sizeof name, "attr_%02X", info.param.index);
                             return std::string(name);
                         });

// With Palette Address Source clear the whole screen shows the overscan
// colour, whatever the planes hold.
TEST_F(VgaAttrTest, PaletteAddressSourceClearBlanksToTheOverscan) {
    std::vector<uint8_t> rgb(SIMVGA_WIDTH * SIMVGA_HEIGHT * 3);
    for (int x = 0; x < SIMVGA_WIDTH; x++) vga_put_pixel(x, 100, 0x0F);
    dac_out(0x0F, 0x3F, 0x3F, 0x3F);
    dac_out(0x02, 0x00, 0x2A, 0x00);
    attr_out(ATTR_OVERSCAN, 0x02);

    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x0F);  // address 15 with bit 5 clear
    simvga_render(rgb.data());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_EQ(rgb[i], 0x00) << "pixel " << i / 3;
        ASSERT_EQ(rgb[i + 1], 0xAA) << "pixel " << i / 3;
        ASSERT_EQ(rgb[i + 2], 0x00) << "pixel " << i / 3;
    }

    simbus_port_write(0x3C0, 0x0F);  // the data byte: palette 15 stays 15
    simbus_port_write(0x3C0, 0x20);  // address 0 with bit 5 set: picture on
    simvga_render(rgb.data());
    size_t lit = (size_t)(100 * SIMVGA_WIDTH + 5) * 3;
    EXPECT_EQ(rgb[lit], 0xFF);
    EXPECT_EQ(rgb[0], 0x00);  // row 0 holds colour 0, black in a fresh DAC
}

}  // namespace
