// The VGA set-up as port cycles: the register helpers, the drawing registers,
// the palette sequence, the mode set and the font pointer through the BIOS.
#include <gtest/gtest.h>

#include "gfx/vga.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "tests/bus_cycles.h"
#include "tests/screen_colours.h"

namespace {

struct VgaRegisters : testing::Test {
    void SetUp() override {
        simbus_reset();
        simbios_attach();
        simbus_log_start(10000);
    }
};

TEST_F(VgaRegisters, HelpersWriteIndexThenData) {
    vga_seq_write(0x02, 0x0A);
    vga_gc_write(0x08, 0x3C);
    vga_dac_set(7, 1, 2, 3);
    std::vector<SimCycle> want = {out(0x3C4, 0x02), out(0x3C5, 0x0A), out(0x3CE, 0x08),
                                  out(0x3CF, 0x3C), out(0x3C8, 7),    out(0x3C9, 1),
                                  out(0x3C9, 2),    out(0x3C9, 3)};
    EXPECT_EQ(simbus.log, want);
}

TEST_F(VgaRegisters, InitRegsMakesSixWritesInOrder) {
    gfx_init_regs();
    std::vector<SimCycle> want = {
        out(0x3C4, 0x02), out(0x3C5, 0x0F),  // Map Mask: all planes
        out(0x3CE, 0x05), out(0x3CF, 0x00),  // write mode 0, read mode 0
        out(0x3CE, 0x03), out(0x3CF, 0x00),  // replace, no rotation
        out(0x3CE, 0x01), out(0x3CF, 0x0F),  // Enable Set/Reset: all planes
        out(0x3CE, 0x00), out(0x3CF, 0x00),  // Set/Reset: colour 0
        out(0x3CE, 0x08), out(0x3CF, 0xFF),  // Bit Mask: all pixels
    };
    EXPECT_EQ(simbus.log, want);
}

TEST_F(VgaRegisters, PaletteIsIdentityThenPictureOnThenSixteenDacColours) {
    gfx_load_palette();
    std::vector<SimCycle> want;
    ASSERT_FALSE(simbus.log.empty());
    want.push_back({SIM_PORT_READ, 0x3DA, simbus.log[0].value});  // its value is not used
    for (uint8_t i = 0; i < 16; i++) {
        want.push_back(out(0x3C0, i));
        want.push_back(out(0x3C0, i));
    }
    want.push_back(out(0x3C0, 0x20));
    for (uint8_t i = 0; i < 16; i++) {
        want.push_back(out(0x3C8, i));
        for (int k = 0; k < 3; k++) want.push_back(out(0x3C9, SCREEN_LEVELS[i][k]));
    }
    EXPECT_EQ(simbus.log, want);
}

TEST_F(VgaRegisters, ModeSetAndFontGoThroughTheBiosOnly) {
    gfx_get_font();
    EXPECT_EQ(gfx_font.seg, SIMBIOS_FONT_SEG);
    EXPECT_EQ(gfx_font.off, SIMBIOS_FONT_OFF);
    EXPECT_EQ(simbios.mode, 0x03) << "the font is fetched without a mode change";
    gfx_set_mode(0x12);
    EXPECT_EQ(simbios.mode, 0x12);
    gfx_set_mode(0x03);
    EXPECT_EQ(simbios.mode, 0x03);
    EXPECT_EQ(simbios.mode_sets, 2u);
    EXPECT_TRUE(simbus.log.empty()) << "no port or memory cycle of the program's own";
}

}  // namespace
