// The picture a monitor shows: pixel bits through the attribute palette,
// Color Plane Enable, Color Select and the pixel mask to the DAC, and the
// states that show no picture at all.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tests/param_names.h"
#include "tests/vga_ports.h"

namespace {

struct VgaRenderTest : VgaFixture {
    std::vector<uint8_t> rgb = std::vector<uint8_t>(SIMVGA_WIDTH * SIMVGA_HEIGHT * 3);
    void SetUp() override {
        VgaFixture::SetUp();
        attr_out(0, 0);  // the palette to the display
    }
    DacColour pixel(int x, int y) {
        const uint8_t* p = &rgb[(size_t)(y * SIMVGA_WIDTH + x) * 3];
        return DacColour{p[0], p[1], p[2]};
    }
};

// Levels whose 8-bit form is known: 00h, 15h, 2Ah, 3Fh show 00, 55, AA, FF.
const uint8_t LEVEL[4] = {0x00, 0x15, 0x2A, 0x3F};
const uint8_t SHOWN[4] = {0x00, 0x55, 0xAA, 0xFF};

TEST_F(VgaRenderTest, EachPixelShowsTheDacEntryOfItsPaletteRegister) {
    // Pixel value v uses palette register v, set to DAC entry 0x30 + (15 - v),
    // whose levels are worked out from v.
    for (uint8_t v = 0; v < 16; v++) {
        attr_out(v, (uint8_t)(0x30 + 15 - v));
        dac_out((uint8_t)(0x30 + 15 - v), LEVEL[v & 3], LEVEL[v >> 2], LEVEL[(v + 1) & 3]);
    }
    for (int x = 0; x < 16; x++) vga_put_pixel(x + 8, 479, (uint8_t)x);
    simvga_render(rgb.data());
    for (int v = 0; v < 16; v++)
        EXPECT_EQ(pixel(v + 8, 479), (DacColour{SHOWN[v & 3], SHOWN[v >> 2], SHOWN[(v + 1) & 3]}))
            << "value " << v;
}

TEST_F(VgaRenderTest, BitSevenIsTheLeftmostPixelAndRowsAre80BytesApart) {
    dac_out(1, 0x3F, 0x3F, 0x3F);
    simvga_set_plane_byte(0, 2 * 80 + 1, 0x80);   // pixel (8, 2)
    simvga_set_plane_byte(0, 3 * 80 + 79, 0x01);  // pixel (639, 3)
    simvga_render(rgb.data());
    const DacColour white = {0xFF, 0xFF, 0xFF}, black = {0, 0, 0};
    EXPECT_EQ(pixel(8, 2), white);
    EXPECT_EQ(pixel(9, 2), black);
    EXPECT_EQ(pixel(7, 2), black);
    EXPECT_EQ(pixel(639, 3), white);
    EXPECT_EQ(pixel(638, 3), black);
}

struct SelectCase {
    const char* what;
    uint8_t palette_value, mode_control, color_select, plane_enable, pel_mask;
    uint8_t pixel;
    uint8_t dac_index;  // the entry that must show
};

const SelectCase SELECT_CASES[] = {
    {"identity", 0x0B, 0x01, 0x00, 0x0F, 0xFF, 0x0B, 0x0B},
    {"colour select bits 2-3 give DAC bits 6-7", 0x3F, 0x01, 0x04, 0x0F, 0xFF, 0x0B, 0x7F},
    {"P54S: colour select bits 0-1 give DAC bits 4-5", 0x3F, 0x81, 0x05, 0x0F, 0xFF, 0x0B, 0x5F},
    {"colour plane enable drops planes 2 and 3", 0x0B, 0x01, 0x00, 0x03, 0xFF, 0x0F, 0x0B},
    {"pixel mask", 0x3B, 0x01, 0x00, 0x0F, 0x0F, 0x0B, 0x0B},
};

class VgaSelectTest : public VgaRenderTest, public ::testing::WithParamInterface<SelectCase> {};

TEST_P(VgaSelectTest, PixelShowsTheExpectedDacEntry) {
    const SelectCase& c = GetParam();
    // Every entry but the expected one is dark; the palette register that a
    // masked pixel selects also holds the value under test.
    dac_out(c.dac_index, 0x3F, 0x2A, 0x15);
    attr_out(c.pixel & c.plane_enable, c.palette_value);
    attr_out(ATTR_MODE_CONTROL, c.mode_control);
    attr_out(ATTR_COLOR_SELECT, c.color_select);
    attr_out(ATTR_COLOR_PLANE_ENABLE, c.plane_enable);
    simbus_port_write(0x3C6, c.pel_mask);
    vga_put_pixel(100, 200, c.pixel);
    simvga_render(rgb.data());
    EXPECT_EQ(pixel(100, 200), (DacColour{0xFF, 0xAA, 0x55})) << c.what;
}

std::string select_case_name(const ::testing::TestParamInfo<SelectCase>& info) {
    return test_case_name(info.param.what);
}

INSTANTIATE_TEST_SUITE_P(Cases, VgaSelectTest, ::testing::ValuesIn(SELECT_CASES), select_case_name);

TEST_F(VgaRenderTest, ScreenOffAndTextModesShowBlack) {
    dac_out(0, 0x3F, 0x3F, 0x3F);  // colour 0 is white, so black means no picture
    simvga_render(rgb.data());
    EXPECT_EQ(pixel(320, 240), (DacColour{0xFF, 0xFF, 0xFF}));
    seq_out(SEQ_CLOCKING_MODE, 0x21);
    simvga_render(rgb.data());
    EXPECT_EQ(pixel(320, 240), (DacColour{0, 0, 0}));
    seq_out(SEQ_CLOCKING_MODE, 0x01);
    gc_out(GC_MISC, 0x0E);
    simvga_render(rgb.data());
    EXPECT_EQ(pixel(320, 240), (DacColour{0, 0, 0}));
}

}  // namespace
