// A bare bus for drawing tests: a known glyph table in memory at 8000:0000
// with gfx_font pointing at it, the cycle log running, and a check of the
// masked-write contract that every drawing operation keeps.
#ifndef TESTS_GFX_FIXTURE_H
#define TESTS_GFX_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "gfx/vga.h"
#include "simpc/bus.h"
#include "tests/gfx_trace.h"

enum : uint16_t { TEST_FONT_SEG = 0x8000 };

// Hand-made glyphs for the cases that need exact rows; every other code gets
// a pattern of its own, with row 2 blank, and the space is blank.
enum : uint8_t { GLYPH_MIXED = 0x02, GLYPH_BLOCK = 0x01 };
const uint8_t GLYPH_MIXED_ROWS[8] = {0x0C, 0x30, 0x00, 0xFF, 0x81, 0x01, 0x80, 0x18};

inline uint8_t test_glyph_row(uint8_t code, int row) {
    if (code == GLYPH_MIXED) return GLYPH_MIXED_ROWS[row];
    if (code == GLYPH_BLOCK) return 0xFF;
    if (code == ' ' || row == 2) return 0x00;
    return (uint8_t)((code * 29 + row * 71) ^ (row << 5) ^ 0x5A) | 0x01;
}

inline void test_font_attach() {
    static uint8_t storage[SIM_BLOCK_SIZE];
    std::memset(storage, 0, sizeof storage);
    for (int c = 0; c < 128; c++)
        for (int r = 0; r < 8; r++) storage[c * 8 + r] = test_glyph_row((uint8_t)c, r);
    uint32_t base = (uint32_t)TEST_FONT_SEG << 4;
    simbus_claim_mem(base, base + SIM_BLOCK_SIZE - 1, nullptr, nullptr, nullptr);
    simbus_set_direct(base, storage, nullptr);
    gfx_font.seg = TEST_FONT_SEG;
    gfx_font.off = 0;
}

// The pixels a glyph covers at (x, y) by plain geometry, cut to the screen.
inline std::vector<Pixel> glyph_pixels(uint8_t code, int x, int y) {
    std::vector<Pixel> out;
    for (int r = 0; r < 8; r++)
        for (int c = 0; c < 8; c++)
            if ((test_glyph_row(code, r) & (0x80 >> c)) && x + c >= 0 && x + c < TRACE_W &&
                y + r >= 0 && y + r < TRACE_H)
                out.push_back({x + c, y + r});
    return out;
}

inline std::vector<Pixel> text_pixels(const char* text, int x, int y) {
    std::vector<Pixel> out;
    for (; *text; text++, x += 8) {
        std::vector<Pixel> g = glyph_pixels((uint8_t)*text, x, y);
        out.insert(out.end(), g.begin(), g.end());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

class GfxBus : public testing::Test {
   protected:
    void SetUp() override {
        simbus_reset();
        test_font_attach();
        simbus_log_start(LOG_LIMIT);
    }

    // What was drawn since the last call, checked against the contract:
    // only Set/Reset and Bit Mask are written, every partial byte is read
    // into the latches first, every write stores 0.
    GfxTrace drawn() {
        EXPECT_EQ(simbus.log_dropped, 0u);
        GfxTrace t = trace_decode(simbus.log);
        simbus_log_start(LOG_LIMIT);
        for (const GcWrite& w : t.gc_writes)
            EXPECT_TRUE(w.index == 0x00 || w.index == 0x08) << "register " << (int)w.index;
        EXPECT_EQ(t.other_ports, 0);
        EXPECT_EQ(t.stray_reads, 0);
        EXPECT_EQ(t.nonzero_writes, 0);
        for (const PaintOp& p : t.paints)
            EXPECT_TRUE(p.latched || p.mask == 0xFF) << "offset " << p.offset;
        return t;
    }

    static std::vector<Pixel> painted(const GfxTrace& t) {
        return trace_painted(trace_canvas(t.paints));
    }

    static constexpr size_t LOG_LIMIT = 200000;
};

inline std::vector<Pixel> span(int x1, int x2, int y) {
    std::vector<Pixel> out;
    for (int x = x1; x <= x2; x++) out.push_back({x, y});
    return out;
}

#endif
