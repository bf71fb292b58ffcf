// The whole display path for picture tests: VGA, system ROM and BIOS on a
// bare bus, the screen brought up as at start-up, and questions about the
// picture the monitor would show (colour names, filled areas, text in the
// ROM font).
#ifndef TESTS_PICTURE_FIXTURE_H
#define TESTS_PICTURE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card.h"
#include "gfx/raster.h"
#include "gfx/vga.h"
#include "memtest/test_state.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/rom.h"
#include "simpc/vga.h"
#include "tests/screen_colours.h"

// The colour name of every pixel of a rendered picture.
struct Screen {
    std::vector<uint8_t> px = std::vector<uint8_t>(SIMVGA_WIDTH * SIMVGA_HEIGHT, NO_COLOUR);

    void capture() {
        std::vector<uint8_t> rgb(SIMVGA_WIDTH * SIMVGA_HEIGHT * 3);
        simvga_render(rgb.data());
        uint32_t shown[16];
        for (int c = 0; c < 16; c++)
            shown[c] = (uint32_t)simvga_widen(SCREEN_LEVELS[c][0]) << 16 |
                       (uint32_t)simvga_widen(SCREEN_LEVELS[c][1]) << 8 |
                       simvga_widen(SCREEN_LEVELS[c][2]);
        for (size_t i = 0; i < px.size(); i++) {
            uint32_t key =
                (uint32_t)rgb[3 * i] << 16 | (uint32_t)rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
            px[i] = NO_COLOUR;
            for (uint8_t c = 0; c < 16; c++)
                if (key == shown[c]) {
                    px[i] = c;
                    break;
                }
        }
    }
    uint8_t at(int x, int y) const { return px[y * SIMVGA_WIDTH + x]; }

    int count(int x1, int y1, int x2, int y2, uint8_t colour) const {
        int n = 0;
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++) n += at(x, y) == colour;
        return n;
    }

    // Every pixel of the rectangle in `colour`.
    testing::AssertionResult filled(int x1, int y1, int x2, int y2, uint8_t colour) const {
        for (int y = y1; y <= y2; y++)
            for (int x = x1; x <= x2; x++)
                if (at(x, y) != colour)
                    return testing::AssertionFailure() << "(" << x << "," << y << ") is "
                                                       << (int)at(x, y) << ", not " << (int)colour;
        return testing::AssertionSuccess();
    }

    // The rectangle's one-pixel border in `colour`.
    testing::AssertionResult outlined(int x1, int y1, int x2, int y2, uint8_t colour) const {
        testing::AssertionResult r = filled(x1, y1, x2, y1, colour);
        if (r) r = filled(x1, y2, x2, y2, colour);
        if (r) r = filled(x1, y1, x1, y2, colour);
        if (r) r = filled(x2, y1, x2, y2, colour);
        return r;
    }

    // The text in the ROM font at (x, y): ink where a glyph bit is set,
    // anything else where it is clear.
    testing::AssertionResult shows_text(int x, int y, const std::string& text, uint8_t ink) const {
        for (size_t i = 0; i < text.size(); i++)
            for (int r = 0; r < 8; r++)
                for (int c = 0; c < 8; c++) {
                    bool bit = SIMROM_FONT_8X8[(uint8_t)text[i] & 0x7F][r] & (0x80 >> c);
                    int px_x = x + 8 * (int)i + c, px_y = y + r;
                    if ((at(px_x, px_y) == ink) != bit)
                        return testing::AssertionFailure()
                               << "'" << text << "' char " << i << " at (" << px_x << "," << px_y
                               << ") is " << (int)at(px_x, px_y) << (bit ? ", ink " : ", not ")
                               << (int)ink;
                }
        return testing::AssertionSuccess();
    }
};

class Picture : public testing::Test {
   protected:
    void SetUp() override {
        simbus_reset();
        simvga_attach();
        simrom_attach();
        simbios_attach();
        card_info = CardInfo{0x268, 0xD000, 0x12, 0x08, 0x0F, 0x01, 0x02};
        for (int b = 0; b < 8; b++) chip_state[b] = b < 4 ? CHIP_INSTALLED : CHIP_EMPTY;
        steps_total = steps_done = 0;
        gfx_get_font();
        gfx_set_mode(GFX_MODE_GRAPHICS);
        gfx_init_regs();
        gfx_load_palette();
        gfx_clear(BLACK);
    }
    const Screen& look() {
        screen.capture();
        return screen;
    }
    Screen screen;
};

#endif
