// Text in the 8x8 font: where each glyph row lands in video memory at every
// shift, what is cut off at the screen's edges, and the string operations.
#include <gtest/gtest.h>

#include <string>

#include "gfx/text.h"
#include "tests/gfx_fixture.h"

namespace {

using GfxText = GfxBus;

TEST_F(GfxText, ByteAlignedGlyphWritesOneByteAnInkRow) {
    gfx_char(16, 8, GLYPH_MIXED, 14);
    GfxTrace t = drawn();
    // Rows 0C 30 00 FF 81 01 80 18: all in byte 2, row 2 skipped.
    std::vector<PaintOp> want = {
        {8 * 80 + 2, 14, 0x0C, true},  {9 * 80 + 2, 14, 0x30, true},  {11 * 80 + 2, 14, 0xFF, true},
        {12 * 80 + 2, 14, 0x81, true}, {13 * 80 + 2, 14, 0x01, true}, {14 * 80 + 2, 14, 0x80, true},
        {15 * 80 + 2, 14, 0x18, true},
    };
    EXPECT_EQ(t.paints, want);
    ASSERT_FALSE(t.gc_writes.empty());
    EXPECT_EQ(t.gc_writes[0], (GcWrite{0x00, 14}));
    EXPECT_EQ(t.gc_writes.size(), 1u + 7u) << "Set/Reset once, then one mask per byte";
}

TEST_F(GfxText, ShiftedGlyphSplitsEachRowAndSkipsEmptyHalves) {
    gfx_char(20, 8, GLYPH_MIXED, 14);
    // Shift 4: row >> 4 into byte 2, (row << 4) & FFh into byte 3.
    std::vector<PaintOp> want = {
        {8 * 80 + 3, 14, 0xC0, true},                                  // 0C: left half empty
        {9 * 80 + 2, 14, 0x03, true},                                  // 30: right half empty
        {11 * 80 + 2, 14, 0x0F, true}, {11 * 80 + 3, 14, 0xF0, true},  // FF
        {12 * 80 + 2, 14, 0x08, true}, {12 * 80 + 3, 14, 0x10, true},  // 81
        {13 * 80 + 3, 14, 0x10, true},                                 // 01
        {14 * 80 + 2, 14, 0x08, true},                                 // 80
        {15 * 80 + 2, 14, 0x01, true}, {15 * 80 + 3, 14, 0x80, true},  // 18
    };
    EXPECT_EQ(drawn().paints, want);
}

TEST_F(GfxText, GlyphLandsWhereItsBitsSayAtEveryPositionAndEdge) {
    struct Case {
        int16_t x, y;
    } cases[] = {
        {16, 8}, {20, 8}, {1, 0},     {7, 100},  {13, 33},  {0, 476}, {3, 479},   {5, -3},
        {9, -7}, {0, -8}, {100, 480}, {636, 20}, {632, 20}, {639, 0}, {633, 472},
    };
    const uint8_t codes[] = {GLYPH_MIXED, GLYPH_BLOCK, 'H', 'g'};
    for (uint8_t code : codes) {
        for (const Case& c : cases) {
            gfx_char(c.x, c.y, code, 3);
            EXPECT_EQ(painted(drawn()), glyph_pixels(code, c.x, c.y))
                << "code " << (int)code << " at " << c.x << "," << c.y;
        }
    }
}

TEST_F(GfxText, GlyphCutAtTheRightEdgeNeverSpillsIntoTheNextRow) {
    gfx_char(636, 20, GLYPH_BLOCK, 3);
    GfxTrace t = drawn();
    ASSERT_EQ(t.paints.size(), 8u);
    for (int r = 0; r < 8; r++)
        EXPECT_EQ(t.paints[r], (PaintOp{(uint16_t)((20 + r) * 80 + 79), 3, 0x0F, true}));
    gfx_char(632, 20, GLYPH_BLOCK, 3);
    t = drawn();
    ASSERT_EQ(t.paints.size(), 8u);
    for (int r = 0; r < 8; r++)
        EXPECT_EQ(t.paints[r], (PaintOp{(uint16_t)((20 + r) * 80 + 79), 3, 0xFF, true}));
}

TEST_F(GfxText, RowsOffTheBottomAndTopTouchNothing) {
    gfx_char(16, 476, GLYPH_BLOCK, 3);
    GfxTrace t = drawn();
    ASSERT_EQ(t.paints.size(), 4u);
    EXPECT_EQ(t.paints.back().offset, 479 * 80 + 2);
    gfx_char(16, -3, GLYPH_BLOCK, 3);
    t = drawn();
    ASSERT_EQ(t.paints.size(), 5u);
    EXPECT_EQ(t.paints.front().offset, 2);
    EXPECT_EQ(t.paints.back().offset, 4 * 80 + 2);
}

TEST_F(GfxText, SpaceLoadsSetResetAndTouchesNoPixel) {
    gfx_char(40, 40, ' ', 9);
    GfxTrace t = drawn();
    std::vector<GcWrite> regs = {{0x00, 9}};
    EXPECT_EQ(t.gc_writes, regs);
    EXPECT_TRUE(t.paints.empty());
    EXPECT_EQ(t.vram_reads, 0);
}

TEST_F(GfxText, TextAdvancesEightPixelsAChar) {
    gfx_text(100, 50, "", 3);
    EXPECT_TRUE(simbus.log.empty()) << "an empty text makes no cycle";
    drawn();
    gfx_text(100, 50, "Hg", 3);
    EXPECT_EQ(painted(drawn()), text_pixels("Hg", 100, 50));
    // Control codes are drawn as glyphs too.
    const char with_controls[] = {'a', GLYPH_BLOCK, GLYPH_MIXED, 'z', 0};
    gfx_text(203, 60, with_controls, 3);
    EXPECT_EQ(painted(drawn()), text_pixels(with_controls, 203, 60));
}

TEST_F(GfxText, SetResetOncePerCharacterBlankOnesIncluded) {
    gfx_text(100, 50, "H g", 5);
    int set_resets = 0;
    for (const GcWrite& w : drawn().gc_writes) set_resets += w.index == 0x00;
    EXPECT_EQ(set_resets, 3);
}

TEST_F(GfxText, CentredTextStartsHalfItsWidthLeft) {
    gfx_text_centered(320, 26, "EXPANDED MEMORY", 3);
    std::vector<Pixel> got = painted(drawn());
    EXPECT_EQ(got, text_pixels("EXPANDED MEMORY", 260, 26));
    gfx_text_centered(315, 190, "EPM7128", 0);
    EXPECT_EQ(painted(drawn()), text_pixels("EPM7128", 315 - 28, 190));
}

TEST_F(GfxText, PrintfFormatsThenDraws) {
    gfx_printf(40, 402, 6, "Ready. Running %d test cycle(s) per bank...", 3);
    GfxTrace t = drawn();
    const char* sentence = "Ready. Running 3 test cycle(s) per bank...";
    ASSERT_EQ(std::string(sentence).size(), 42u);
    std::vector<Pixel> got = painted(t);
    EXPECT_EQ(got, text_pixels(sentence, 40, 402));
    for (const PaintOp& p : t.paints) EXPECT_EQ(p.colour, 6);
    int right = 0;
    for (const Pixel& p : got) right = std::max(right, p.x);
    EXPECT_LE(right, 375);
    EXPECT_GE(right, 368);
}

TEST_F(GfxText, PrintfBoundsItsTextToTheBuffer) {
    // Placed so that character 127 would be the last visible one: it must not
    // appear, since only 127 characters fit the buffer.
    std::string long_text(300, 'x');
    gfx_printf(-384, 0, 3, "%s", long_text.c_str());
    std::string kept(GFX_TEXT_BUF_SIZE - 1, 'x');
    EXPECT_EQ(painted(drawn()), text_pixels(kept.c_str(), -384, 0));
}

TEST_F(GfxText, GlyphsBeyondTheSidesAreCutNotWrapped) {
    const int16_t xs[] = {-3, -7, -8, -100, 640, 641, 700};
    for (int16_t x : xs) {
        gfx_char(x, 40, GLYPH_BLOCK, 3);
        EXPECT_EQ(painted(drawn()), glyph_pixels(GLYPH_BLOCK, x, 40)) << "x " << x;
    }
}

}  // namespace
