// The drawing registers and the clear on the VGA itself: what the planes
// hold after a clear, and that the byte the CPU writes does not matter.
#include <gtest/gtest.h>

#include "gfx/text.h"
#include "platform/platform.h"
#include "tests/picture_fixture.h"

namespace {

using ScreenSetUp = Picture;

TEST_F(ScreenSetUp, ClearSetsEachPlaneByItsBitOfTheColour) {
    for (uint8_t colour : {0x00, 0x05, 0x0A, 0x0F, 0x09}) {
        gfx_clear(colour);
        for (int p = 0; p < 4; p++) {
            uint8_t want = (colour >> p) & 1 ? 0xFF : 0x00;
            int wrong = 0;
            for (int off = 0; off < 38400; off++) wrong += simvga_plane_byte(p, off) != want;
            EXPECT_EQ(wrong, 0) << "colour " << (int)colour << " plane " << p;
        }
    }
}

TEST_F(ScreenSetUp, AfterInitAnyCpuByteWritesColourZero) {
    gfx_clear(WHITE);
    gfx_init_regs();
    const struct {
        uint16_t byte;
        uint8_t value;
    } writes[] = {{10, 0x00}, {14, 0xA5}, {13, 0xFF}};
    for (const auto& w : writes) plat_poke(0xA000, (uint16_t)(100 * 80 + w.byte), w.value);
    const Screen& s = look();
    EXPECT_TRUE(s.filled(80, 100, 87, 100, BLACK));
    EXPECT_TRUE(s.filled(104, 100, 119, 100, BLACK));
    EXPECT_EQ(s.count(0, 100, 639, 100, BLACK), 24);
    EXPECT_EQ(s.count(0, 99, 639, 99, BLACK), 0);
}

TEST_F(ScreenSetUp, TextOverAPictureSetsOnlyItsInk) {
    gfx_clear(DARK_GREEN);
    gfx_text(101, 50, "Hg", YELLOW);
    const Screen& s = look();
    EXPECT_TRUE(s.shows_text(101, 50, "Hg", YELLOW));
    int ink = s.count(101, 50, 116, 57, YELLOW);
    EXPECT_GT(ink, 0);
    EXPECT_EQ(s.count(101, 50, 116, 57, DARK_GREEN), 16 * 8 - ink) << "the rest keeps its colour";
    EXPECT_EQ(s.count(0, 0, 639, 479, YELLOW), ink);
}

}  // namespace
