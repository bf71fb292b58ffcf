// The raster primitives as the bus sees them: which bytes of video memory
// each one paints, under which colour and mask, with or without the latch
// read, and what clipping leaves untouched.
#include <gtest/gtest.h>

#include <set>

#include "gfx/raster.h"
#include "tests/gfx_fixture.h"

namespace {

using GfxRaster = GfxBus;

std::vector<Pixel> rect_pixels(int x1, int y1, int x2, int y2) {
    std::vector<Pixel> out;
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) out.push_back({x, y});
    return out;
}

TEST_F(GfxRaster, PixelPaintsOneByteUnderItsBit) {
    struct Case {
        int16_t x, y;
        uint16_t offset;
        uint8_t mask;
    } cases[] = {
        {0, 0, 0, 0x80},
        {7, 0, 0, 0x01},
        {13, 2, 161, 0x04},
        {639, 479, 38399, 0x01},
    };
    for (const Case& c : cases) {
        gfx_pixel(c.x, c.y, 9);
        GfxTrace t = drawn();
        std::vector<PaintOp> want = {{c.offset, 9, c.mask, true}};
        EXPECT_EQ(t.paints, want) << c.x << "," << c.y;
        std::vector<GcWrite> regs = {{0x00, 9}, {0x08, c.mask}};
        EXPECT_EQ(t.gc_writes, regs);
    }
}

TEST_F(GfxRaster, PixelOffTheScreenMakesNoCycleAtAll) {
    const int16_t cases[][2] = {{640, 0}, {0, 480}, {-1, 0}, {0, -1}, {-32768, 5}, {5, 32767}};
    for (const auto& c : cases) {
        gfx_pixel(c[0], c[1], 3);
        EXPECT_TRUE(simbus.log.empty()) << c[0] << "," << c[1];
        drawn();
    }
}

TEST_F(GfxRaster, HlinePaintsExactlyItsClippedSpan) {
    struct Case {
        int16_t x1, x2, y;
        int want_x1, want_x2;  // want_x1 > want_x2: nothing
    } cases[] = {
        {2, 5, 10, 2, 5},        {5, 2, 10, 2, 5},       {3, 5, 7, 3, 5},
        {6, 9, 0, 6, 9},         {7, 8, 1, 7, 8},        {8, 15, 2, 8, 15},
        {0, 639, 479, 0, 639},   {-10, 700, 30, 0, 639}, {-32768, 32767, 4, 0, 639},
        {637, 900, 5, 637, 639}, {-3, 0, 6, 0, 0},       {100, 100, 8, 100, 100},
        {-20, -5, 9, 1, 0},      {650, 700, 9, 1, 0},    {700, 650, 9, 1, 0},
        {0, 639, -1, 1, 0},      {0, 639, 480, 1, 0},
    };
    for (const Case& c : cases) {
        gfx_hline(c.x1, c.x2, c.y, 4);
        GfxTrace t = drawn();
        std::vector<Pixel> want;
        if (c.want_x1 <= c.want_x2) want = span(c.want_x1, c.want_x2, c.y);
        EXPECT_EQ(painted(t), want) << c.x1 << ".." << c.x2 << " y " << c.y;
        for (const PaintOp& p : t.paints) EXPECT_EQ(p.colour, 4);
        if (want.empty()) {
            EXPECT_TRUE(t.gc_writes.empty()) << "no register write when clipped";
        }
    }
}

TEST_F(GfxRaster, HlineWithinOneByteUsesBothEdgeMasksAtOnce) {
    gfx_hline(3, 5, 2, 6);
    GfxTrace t = drawn();
    std::vector<PaintOp> want = {{160, 6, 0x1C, true}};
    EXPECT_EQ(t.paints, want);
    std::vector<GcWrite> regs = {{0x00, 6}, {0x08, 0x1C}};
    EXPECT_EQ(t.gc_writes, regs);
}

TEST_F(GfxRaster, HlineOverTwoBytesHasNoWholeByteMask) {
    gfx_hline(6, 9, 0, 12);
    GfxTrace t = drawn();
    std::vector<PaintOp> want = {{0, 12, 0x03, true}, {1, 12, 0xC0, true}};
    EXPECT_EQ(t.paints, want);
    std::vector<GcWrite> regs = {{0x00, 12}, {0x08, 0x03}, {0x08, 0xC0}};
    EXPECT_EQ(t.gc_writes, regs);
}

TEST_F(GfxRaster, FullRowReadsOnlyItsEndBytes) {
    gfx_hline(0, 639, 3, 5);
    GfxTrace t = drawn();
    std::vector<PaintOp> want = {{240, 5, 0xFF, true}};
    for (uint16_t b = 1; b <= 78; b++) want.push_back({(uint16_t)(240 + b), 5, 0xFF, false});
    want.push_back({319, 5, 0xFF, true});
    EXPECT_EQ(t.paints, want);
    EXPECT_EQ(t.vram_reads, 2);
    // Set/Reset once, then the left mask, one FFh for the inner run, the right mask.
    std::vector<GcWrite> regs = {{0x00, 5}, {0x08, 0xFF}, {0x08, 0xFF}, {0x08, 0xFF}};
    EXPECT_EQ(t.gc_writes, regs);
}

TEST_F(GfxRaster, VlineStepsDownOneColumnAndClips) {
    struct Case {
        int16_t x, y1, y2;
        int want_y1, want_y2;  // want_y1 > want_y2: nothing
    } cases[] = {
        {3, 5, 10, 5, 10},    {3, 10, 5, 5, 10},  {639, -5, 500, 0, 479}, {0, 479, 479, 479, 479},
        {20, 500, 600, 1, 0}, {20, -9, -1, 1, 0}, {-1, 0, 479, 1, 0},     {640, 0, 479, 1, 0},
    };
    for (const Case& c : cases) {
        gfx_vline(c.x, c.y1, c.y2, 11);
        GfxTrace t = drawn();
        std::vector<Pixel> want;
        for (int y = c.want_y1; y <= c.want_y2; y++) want.push_back({c.x, y});
        EXPECT_EQ(painted(t), want) << "x " << c.x << " " << c.y1 << ".." << c.y2;
        for (size_t i = 0; i < t.paints.size(); i++) {
            EXPECT_EQ(t.paints[i].offset, (c.want_y1 + (int)i) * 80 + c.x / 8);  // top down
            EXPECT_TRUE(t.paints[i].latched);
        }
        if (t.paints.size() > 1) {
            std::vector<GcWrite> regs = {{0x00, 11}, {0x08, (uint8_t)(0x80 >> (c.x & 7))}};
            EXPECT_EQ(t.gc_writes, regs) << "registers once for the whole column";
        }
    }
}

TEST_F(GfxRaster, FillRectIsTheSameForEveryCornerOrder) {
    const int16_t corners[][4] = {
        {10, 20, 30, 25}, {30, 25, 10, 20}, {30, 20, 10, 25}, {10, 25, 30, 20}};
    for (const auto& k : corners) {
        gfx_fill_rect(k[0], k[1], k[2], k[3], 2);
        EXPECT_EQ(painted(drawn()), rect_pixels(10, 20, 30, 25));
    }
}

TEST_F(GfxRaster, FillRectClipsRowsAndColumns) {
    gfx_fill_rect(600, -100, 700, 10, 2);
    EXPECT_EQ(painted(drawn()), rect_pixels(600, 0, 639, 10));
    gfx_fill_rect(-50, 470, 3, 32767, 2);
    EXPECT_EQ(painted(drawn()), rect_pixels(0, 470, 3, 479));
    gfx_fill_rect(0, 480, 639, 600, 2);
    EXPECT_TRUE(drawn().paints.empty());
}

TEST_F(GfxRaster, RectDrawsTopBottomLeftRightAndCornersTwice) {
    gfx_rect(10, 20, 30, 40, 15);
    GfxTrace t = drawn();
    std::set<Pixel> outline;
    for (int x = 10; x <= 30; x++) outline.insert({x, 20}), outline.insert({x, 40});
    for (int y = 20; y <= 40; y++) outline.insert({10, y}), outline.insert({30, y});
    std::vector<Pixel> want(outline.begin(), outline.end());
    EXPECT_EQ(painted(t), want);
    // The order of the edges shows in the rows of the writes.
    ASSERT_FALSE(t.paints.empty());
    EXPECT_EQ(t.paints.front().offset / 80, 20);
    int left_writes = 0, right_writes = 0;
    for (const PaintOp& p : t.paints) {
        if (p.mask == (0x80 >> (10 & 7)) && p.offset % 80 == 1) left_writes++;
        if (p.mask == (0x80 >> (30 & 7)) && p.offset % 80 == 3) right_writes++;
    }
    EXPECT_EQ(left_writes, 21);
    EXPECT_EQ(right_writes, 21);
    // Top edge (3 bytes), bottom edge (3 bytes), then 21 + 21 column writes.
    ASSERT_EQ(t.paints.size(), 3u + 3u + 21u + 21u);
    EXPECT_EQ(t.paints[3].offset / 80, 40);
    EXPECT_EQ(t.paints[6].offset, 20 * 80 + 1);
    EXPECT_EQ(t.paints[27].offset, 20 * 80 + 3);
}

// The eight mirror images of the octant points the walk visits.
std::vector<Pixel> circle_points(int cx, int cy, std::vector<Pixel> octant) {
    std::set<Pixel> s;
    for (const Pixel& p : octant) {
        int a = p.x, b = p.y;
        const int pts[8][2] = {{a, b},   {b, a},   {-b, a}, {-a, b},
                               {-a, -b}, {-b, -a}, {b, -a}, {a, -b}};
        for (const auto& q : pts) {
            int x = cx + q[0], y = cy + q[1];
            if (x >= 0 && x < TRACE_W && y >= 0 && y < TRACE_H) s.insert({x, y});
        }
    }
    return std::vector<Pixel>(s.begin(), s.end());
}

TEST_F(GfxRaster, CircleOutlineFollowsTheMidpointWalk) {
    struct Case {
        int16_t r;
        std::vector<Pixel> octant;  // the (x, y) steps of the walk
    } cases[] = {
        {0, {{0, 0}}},
        {1, {{1, 0}}},
        {5, {{5, 0}, {5, 1}, {4, 2}, {3, 3}}},
        {7, {{7, 0}, {7, 1}, {6, 2}, {6, 3}, {5, 4}}},
    };
    for (const Case& c : cases) {
        gfx_circle(100, 50, c.r, 7);
        GfxTrace t = drawn();
        EXPECT_EQ(painted(t), circle_points(100, 50, c.octant)) << "r " << c.r;
        EXPECT_EQ(t.paints.size(), 8 * c.octant.size()) << "eight pixels per step";
    }
}

TEST_F(GfxRaster, CircleOfRadiusOneLeavesTheCentre) {
    gfx_circle(100, 50, 1, 7);
    std::vector<Pixel> want = {{100, 49}, {99, 50}, {101, 50}, {100, 51}};
    EXPECT_EQ(painted(drawn()), want);
}

TEST_F(GfxRaster, CirclePixelsComeInTheMirrorOrder) {
    gfx_circle(100, 50, 7, 7);
    GfxTrace t = drawn();
    ASSERT_GE(t.paints.size(), 8u);
    // First step (7, 0): right, below, below, left, left, above, above, right.
    const int order[8][2] = {{107, 50}, {100, 57}, {100, 57}, {93, 50},
                             {93, 50},  {100, 43}, {100, 43}, {107, 50}};
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(t.paints[i].offset, order[i][1] * 80 + order[i][0] / 8) << i;
        EXPECT_EQ(t.paints[i].mask, 0x80 >> (order[i][0] & 7)) << i;
    }
}

TEST_F(GfxRaster, CircleAtTheCornerDropsWhatIsOffTheScreen) {
    gfx_circle(0, 0, 5, 7);
    EXPECT_EQ(painted(drawn()), circle_points(0, 0, {{5, 0}, {5, 1}, {4, 2}, {3, 3}}));
    gfx_circle(639, 479, 5, 7);
    EXPECT_EQ(painted(drawn()), circle_points(639, 479, {{5, 0}, {5, 1}, {4, 2}, {3, 3}}));
}

TEST_F(GfxRaster, NegativeRadiusDrawsNothing) {
    gfx_circle(100, 50, -1, 7);
    gfx_fill_circle(100, 50, -3, 7);
    EXPECT_TRUE(simbus.log.empty());
    drawn();
}

// A disc as half widths per row distance from the centre.
std::vector<Pixel> disc(int cx, int cy, std::vector<int> half) {
    std::vector<Pixel> out;
    int n = (int)half.size() - 1;
    for (int dy = -n; dy <= n; dy++) {
        int h = half[dy < 0 ? -dy : dy];
        for (int x = cx - h; x <= cx + h; x++)
            if (x >= 0 && x < TRACE_W && cy + dy >= 0 && cy + dy < TRACE_H)
                out.push_back({x, cy + dy});
    }
    return out;
}

TEST_F(GfxRaster, FilledCircles) {
    gfx_fill_circle(200, 100, 0, 10);
    EXPECT_EQ(painted(drawn()), disc(200, 100, {0}));
    gfx_fill_circle(200, 100, 1, 10);
    std::vector<Pixel> plus = painted(drawn());
    EXPECT_EQ(plus, disc(200, 100, {1, 0}));
    EXPECT_EQ(plus.size(), 5u);
    gfx_fill_circle(200, 100, 5, 10);
    std::vector<Pixel> five = painted(drawn());
    EXPECT_EQ(five, disc(200, 100, {5, 5, 4, 3, 2, 1}));
    EXPECT_EQ(five.size(), 81u);
    gfx_fill_circle(2, 477, 5, 10);
    EXPECT_EQ(painted(drawn()), disc(2, 477, {5, 5, 4, 3, 2, 1}));
}

TEST_F(GfxRaster, FilledCircleIsBuiltFromSpans) {
    gfx_fill_circle(204, 100, 1, 10);
    // One step (1, 0): rows 100 and 100 from x 203 to 205, then rows 101 and
    // 99 at x 204 alone; all in byte 25 (pixels 200-207) of each row.
    std::vector<PaintOp> want = {{100 * 80 + 25, 10, 0x1C, true},
                                 {100 * 80 + 25, 10, 0x1C, true},
                                 {101 * 80 + 25, 10, 0x08, true},
                                 {99 * 80 + 25, 10, 0x08, true}};
    EXPECT_EQ(drawn().paints, want);
}

TEST_F(GfxRaster, ClearWritesTheWholeScreenWithoutReads) {
    gfx_clear(13);
    GfxTrace t = drawn();
    ASSERT_EQ(t.paints.size(), 38400u);
    for (uint16_t i = 0; i < 38400; i++) {
        const PaintOp& p = t.paints[i];
        if (!(p == PaintOp{i, 13, 0xFF, false})) {
            ADD_FAILURE() << "write " << i << " at " << p.offset;
            break;
        }
    }
    EXPECT_EQ(t.vram_reads, 0);
    std::vector<GcWrite> regs = {{0x00, 13}, {0x08, 0xFF}};
    EXPECT_EQ(t.gc_writes, regs);
}

}  // namespace
