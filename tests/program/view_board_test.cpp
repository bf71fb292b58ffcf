// The fixed board picture as the monitor shows it: title bar, board, LEDs,
// CPLD, DIP block, edge connector and the empty progress frame.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/picture_fixture.h"
#include "view/board.h"

namespace {

using BoardPicture = Picture;

// Draws one part of the fixed picture per test, takes the resulting Screen from look() and
// compares exact rectangles, outlines, texts and colour counts on it. The LEDs, the CPLD and the
// DIP block are drawn after view_draw_board(), because they lie on the board and the LED and pin
// checks expect its green between and beside the shapes. Board, CPLD and DIP block take their
// variable content from the global card_info, so a test sets the field before the call that draws
// it.
TEST_F(BoardPicture, PaletteShowsTheProgramColoursNotTheModeDefaults) {
    // The sixteen swatches touch: colour 0 covers x 0 to 9, colour 15 covers x 150 to 159. One
    // that spilled to the left would spoil the rectangle of the colour before it.
    for (uint8_t c = 0; c < 16; c++)
        gfx_fill_rect((int16_t)(c * 10), 0, (int16_t)(c * 10 + 9), 9, c);
    const Screen& s = look();
    for (uint8_t c = 0; c < 16; c++) EXPECT_TRUE(s.filled(c * 10, 0, c * 10 + 9, 9, c));
}

TEST_F(BoardPicture, TitleBar) {
    view_draw_title();
    const Screen& s = look();
    // The text occupies rows 4 to 11, so the plain bar can be checked as full rectangles only in
    // rows 0 to 3 and 12 to 16.
    EXPECT_TRUE(s.filled(0, 0, 639, 3, DARK_BLUE));
    EXPECT_TRUE(s.filled(0, 12, 639, 16, DARK_BLUE));
    EXPECT_TRUE(s.filled(0, 17, 639, 17, BLACK)) << "17 rows high";
    EXPECT_TRUE(s.shows_text(8, 4, "BANKTEST - KX77 MEMORIX Production Test v2.2", WHITE));
    // The credit line: light cyan from x 456, at most 23 characters.
    EXPECT_GT(s.count(456, 4, 639, 11, LIGHT_CYAN), 0);
    // The wording of the credit is not compared, only that its colour stays in its box. 23
    // characters of 8 pixels are 184 columns, which from x 456 end exactly at x 639.
    EXPECT_EQ(s.count(0, 0, 455, 16, LIGHT_CYAN), 0);
    EXPECT_EQ(s.count(456, 0, 639, 3, LIGHT_CYAN) + s.count(456, 12, 639, 16, LIGHT_CYAN), 0);
}

TEST_F(BoardPicture, BoardWithRimOutlineHeadingAndDesignation) {
    // The label shows the high nibble and then the low nibble of hw_version in decimal, followed
    // by a 0: 0xA3 gives 10, 3 and 0, hence V1030, one character longer than the others.
    struct Case {
        uint8_t hw_version;
        const char* label;
    } cases[] = {{0x12, "MXBRD-11_V120"}, {0xA3, "MXBRD-11_V1030"}, {0x00, "MXBRD-11_V000"}};
    for (const Case& c : cases) {
        // The ring at (3,19)-(636,353) is expected to be black, so the screen is cleared before
        // each board.
        gfx_clear(BLACK);
        card_info.hw_version = c.hw_version;
        view_draw_board();
        const Screen& s = look();
        EXPECT_TRUE(s.outlined(4, 20, 635, 352, DARK_GREEN)) << "the rim outside the outline";
        EXPECT_TRUE(s.outlined(5, 21, 634, 351, GREEN));
        // This rectangle stops short of the heading in rows 26 to 33 and the designation in rows
        // 340 to 347, so it must be plain board.
        EXPECT_TRUE(s.filled(6, 36, 633, 330, DARK_GREEN));
        EXPECT_TRUE(s.outlined(3, 19, 636, 353, BLACK)) << "nothing outside (4,20)-(635,352)";
        EXPECT_TRUE(s.shows_text(260, 26, "EXPANDED MEMORY", OFF_WHITE));
        EXPECT_TRUE(s.shows_text(150, 340, c.label, OFF_WHITE)) << c.label;
        // Nothing may follow the label: V120 makes it 13 characters, so its rows must hold no
        // lettering from x 150 + 104 = 254 onwards.
        EXPECT_EQ(s.count(150 + 8 * (int)strlen(c.label), 340, 633, 347, OFF_WHITE), 0);
    }
}

TEST_F(BoardPicture, LedsStartWithOkLitAndRdWrDark) {
    view_draw_board();
    view_draw_leds();
    const Screen& s = look();
    const struct {
        int x;
        uint8_t dot;
        const char* label;
    } leds[] = {{40, BRIGHT_GREEN, "OK"}, {74, DARK_GREY, "RD"}, {108, DARK_GREY, "WR"}};
    for (const auto& led : leds) {
        // The samples at 5 pixels to the right and 5 above the centre lie on the rim of the dot,
        // so a smaller dot fails.
        EXPECT_EQ(s.at(led.x, 40), led.dot) << led.label;
        EXPECT_EQ(s.at(led.x + 5, 40), led.dot);
        EXPECT_EQ(s.at(led.x, 35), led.dot);
        // The ring: radius 7, one pixel, dark grey, with board between it and the dot.
        for (int d : {-7, 7}) {
            EXPECT_EQ(s.at(led.x + d, 40), DARK_GREY) << led.label;
            EXPECT_EQ(s.at(led.x, 40 + d), DARK_GREY) << led.label;
        }
        // A dark dot has the same grey as the ring, so this gap pixel at distance 6 is what tells
        // the two apart.
        EXPECT_EQ(s.at(led.x + 6, 40), DARK_GREEN) << led.label;
        EXPECT_EQ(s.at(led.x + 8, 40), DARK_GREEN) << led.label;
        // Two characters are 16 pixels wide, so starting 8 to the left centres them under the dot.
        EXPECT_TRUE(s.shows_text(led.x - 8, 52, led.label, OFF_WHITE));
    }
}

TEST_F(BoardPicture, CpldWithPinsMarkAndFirmwareVersion) {
    // The version is the high nibble, a point and the low nibble in decimal, so 0x1F reads v1.15
    // and not v1.F.
    struct Case {
        uint8_t build_id;
        const char* version;
    } cases[] = {{0x08, "v0.8"}, {0x12, "v1.2"}, {0x1F, "v1.15"}};
    for (const Case& c : cases) {
        view_draw_board();
        card_info.build_id = c.build_id;
        view_draw_cpld();
        const Screen& s = look();
        EXPECT_TRUE(s.outlined(258, 150, 372, 304, LIGHT_GREY));
        EXPECT_EQ(s.at(300, 170), BRIGHT_GREEN);
        EXPECT_TRUE(s.shows_text(287, 190, "EPM7128", BLACK));
        EXPECT_TRUE(s.shows_text(299, 212, "CPLD", BLACK));
        int n = (int)strlen(c.version);
        // The text is centred on x 315, the middle of the outline from 258 to 372. Each character
        // takes 8 pixels, so half the width is 4 * n: v1.15 has 5 characters and starts at 295.
        EXPECT_TRUE(s.shows_text(315 - 4 * n, 240, c.version, BLACK)) << c.version;
        // Pin-1 mark: a black disc of radius 3 on (266,158).
        EXPECT_TRUE(s.filled(263, 158, 269, 158, BLACK));
        EXPECT_TRUE(s.filled(266, 155, 266, 161, BLACK));
        EXPECT_EQ(s.at(270, 158), BRIGHT_GREEN);
        // 17 pins above and below, 24 on each side, light grey, 3 pixels long.
        int top = 0, bottom = 0, left = 0, right = 0;
        // Counts where a pin begins, meaning a light grey pixel whose left neighbour is not, so a
        // pin counts once whatever its width. Rows 148 and 306 run through the middle of the
        // 3-pixel pins, clear of the outline at 150 and 304.
        for (int x = 250; x < 380; x++) {
            top += s.at(x, 148) == LIGHT_GREY && s.at(x - 1, 148) != LIGHT_GREY;
            bottom += s.at(x, 306) == LIGHT_GREY && s.at(x - 1, 306) != LIGHT_GREY;
        }
        // The same count downwards, along the middle columns of the left and right pins.
        for (int y = 140; y < 315; y++) {
            left += s.at(256, y) == LIGHT_GREY && s.at(256, y - 1) != LIGHT_GREY;
            right += s.at(374, y) == LIGHT_GREY && s.at(374, y - 1) != LIGHT_GREY;
        }
        EXPECT_EQ(top, 17);
        EXPECT_EQ(bottom, 17);
        EXPECT_EQ(left, 24);
        EXPECT_EQ(right, 24);
        // Samples the ends of the rows at a pitch of 6: 264 + 16 * 6 = 360 for 17 pins, 156 + 23 *
        // 6 = 294 for 24.
        EXPECT_TRUE(s.filled(264, 147, 264, 149, LIGHT_GREY));
        EXPECT_TRUE(s.filled(360, 305, 360, 307, LIGHT_GREY));
        EXPECT_TRUE(s.filled(255, 156, 257, 156, LIGHT_GREY));
        EXPECT_TRUE(s.filled(373, 294, 375, 294, LIGHT_GREY));
        // One pixel beyond a pin's tip, and the places where an 18th or a 25th pin would stand (x
        // 366, y 300), must be board.
        EXPECT_EQ(s.at(264, 146), DARK_GREEN);
        EXPECT_EQ(s.at(366, 148), DARK_GREEN);
        EXPECT_EQ(s.at(254, 156), DARK_GREEN);
        EXPECT_EQ(s.at(256, 300), DARK_GREEN);
    }
}

TEST_F(BoardPicture, DipRowsFollowTheCardSwitches) {
    const char* labels[8] = {"I/O 0x268", "I/O 0x208", "I/O 0x218", "I/O 0x258",
                             "0xE000",    "0xD000",    "reserved",  "reserved"};
    // Bits 0 to 3 of dip_low drive rows 1 to 4, and bits 0 and 1 of dip_high drive rows 5 and 6.
    // So 0x04 with 0x01 lights rows 3 and 5. The two reserved rows stay off in each case.
    struct Case {
        uint8_t dip_low, dip_high;
        bool on[8];
    } cases[] = {
        {0x01, 0x02, {1, 0, 0, 0, 0, 1, 0, 0}}, {0x0F, 0x03, {1, 1, 1, 1, 1, 1, 0, 0}},
        {0xFF, 0xFF, {1, 1, 1, 1, 1, 1, 0, 0}},  // bits beyond the switches show nothing
        {0x00, 0x00, {0, 0, 0, 0, 0, 0, 0, 0}}, {0x04, 0x01, {0, 0, 1, 0, 1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        card_info.dip_low = c.dip_low;
        card_info.dip_high = c.dip_high;
        view_draw_board();
        view_draw_dip();
        const Screen& s = look();
        EXPECT_TRUE(s.outlined(452, 150, 633, 345, BLACK));
        EXPECT_EQ(s.at(600, 160), OFF_WHITE);
        EXPECT_TRUE(s.shows_text(458, 154, "DIP", BLACK));
        for (int r = 1; r <= 8; r++) {
            // Rows are 21 pixels apart, so row 8 starts at 170 + 147 = 317 and its switch ends at
            // 332, inside the block's outline.
            int y = 170 + 21 * (r - 1);
            bool on = c.on[r - 1];
            std::string row = "row " + std::to_string(r);
            EXPECT_TRUE(s.outlined(460, y, 478, y + 15, DARK_GREY)) << row;
            // The half of the switch that is not dark grey marks its position: the upper one in
            // red when on, the lower one in light grey when off.
            EXPECT_TRUE(s.filled(462, y + 2, 476, y + 7, on ? RED : DARK_GREY)) << row;
            EXPECT_TRUE(s.filled(462, y + 8, 476, y + 13, on ? DARK_GREY : LIGHT_GREY)) << row;
            EXPECT_TRUE(s.shows_text(484, y + 4, std::to_string(r) + ":", BLACK)) << row;
            EXPECT_TRUE(s.shows_text(502, y + 4, labels[r - 1], on ? RED : DARK_GREY)) << row;
        }
    }
}

TEST_F(BoardPicture, EdgeConnectorHasSixtyTwoFingers) {
    view_draw_edge();
    const Screen& s = look();
    std::vector<std::pair<int, int>> fingers;
    // Scans row 372, halfway down the fingers, and gathers gold pixels into runs of first and last
    // column. A gold pixel extends the last run if it directly follows it, otherwise it opens a
    // new one.
    for (int x = 0; x < 640; x++)
        if (s.at(x, 372) == GOLD) {
            if (fingers.empty() || fingers.back().second != x - 1)
                fingers.push_back({x, x});
            else
                fingers.back().second = x;
        }
    // ASSERT stops the test here, since front() and back() below need a vector that is not empty.
    ASSERT_EQ(fingers.size(), 62u);
    EXPECT_EQ(fingers.front(), std::make_pair(12, 18));
    EXPECT_EQ(fingers.back(), std::make_pair(622, 628));
    for (const auto& f : fingers) {
        EXPECT_EQ(f.second - f.first, 6) << "7 pixels wide at " << f.first;
        EXPECT_TRUE(s.filled(f.first, 360, f.second, 384, GOLD)) << f.first;
        EXPECT_EQ(s.at(f.first, 359), BLACK);
        EXPECT_EQ(s.at(f.first, 385), BLACK);
    }
    EXPECT_TRUE(s.filled(0, 356, 639, 359, BLACK));
    EXPECT_TRUE(s.shows_text(232, 387, "ISA 8-bit (bottom edge)", LIGHT_GREY));
    EXPECT_TRUE(s.filled(0, 396, 639, 479, BLACK));
}

TEST_F(BoardPicture, ProgressFrameIsEmptyInside) {
    // The red background shows two things: the black inside was painted by the call itself, and
    // nothing was painted just outside the frame.
    gfx_clear(RED);
    view_draw_progress_frame();
    const Screen& s = look();
    EXPECT_TRUE(s.outlined(24, 396, 615, 477, LIGHT_GREY));
    EXPECT_TRUE(s.filled(25, 397, 614, 476, BLACK));
    EXPECT_TRUE(s.outlined(23, 395, 616, 478, RED));
}

}  // namespace
