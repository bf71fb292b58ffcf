// Chip positions in every state, redraws between states, the LED dots, and
// the layout tables behind them.
#include <gtest/gtest.h>

#include "card/chips.h"
#include "card/dip_switches.h"
#include "tests/picture_fixture.h"
#include "view/board.h"
#include "view/chip.h"
#include "view/layout.h"

namespace {

using ChipPicture = Picture;

struct Look {
    ChipState state;
    uint8_t body, line, text;
};

// Pins are 3 pixels long on rows y+6, y+12, ..., y+48 on both sides.
void expect_pins(const Screen& s, int x, int y, uint8_t line, bool present) {
    for (int py = y; py <= y + 57; py++) {
        bool pin_row = present && py >= y + 6 && py <= y + 48 && (py - y) % 6 == 0;
        uint8_t want = pin_row ? line : (uint8_t)DARK_GREEN;
        EXPECT_TRUE(s.filled(x - 3, py, x - 1, py, want)) << "left pins, row " << py - y;
        EXPECT_TRUE(s.filled(x + 72, py, x + 74, py, want)) << "right pins, row " << py - y;
    }
    EXPECT_TRUE(s.filled(x - 4, y, x - 4, y + 57, DARK_GREEN)) << "pins are 3 pixels long";
    EXPECT_TRUE(s.filled(x + 75, y, x + 75, y + 57, DARK_GREEN));
}

TEST_F(ChipPicture, EveryStateHasItsColoursPinsAndLabels) {
    const Look looks[] = {
        {CHIP_INSTALLED, NEAR_BLACK, LIGHT_GREY, OFF_WHITE},
        {CHIP_TESTING, YELLOW, WHITE, BLACK},
        {CHIP_PASSED, BRIGHT_GREEN, WHITE, BLACK},
        {CHIP_FAILED, RED, WHITE, WHITE},
    };
    const struct {
        int x, y;
        const char *u, *size;
    } slots[8] = {{18, 280, "U2", "0.5M"}, {18, 204, "U3", "1.0M"}, {18, 128, "U4", "1.5M"},
                  {210, 44, "U5", "2.0M"}, {294, 44, "U6", "2.5M"}, {378, 44, "U7", "3.0M"},
                  {462, 44, "U8", "3.5M"}, {546, 44, "U9", "4.0M"}};
    for (const Look& look : looks) {
        view_draw_board();
        for (int16_t bank = 0; bank < 8; bank++) {
            chip_state[bank] = look.state;
            view_draw_chip(bank);
        }
        const Screen& s = Picture::look();
        for (int bank = 0; bank < 8; bank++) {
            int x = slots[bank].x, y = slots[bank].y;
            std::string what =
                "bank " + std::to_string(bank) + " state " + std::to_string(look.state);
            EXPECT_TRUE(s.outlined(x, y, x + 71, y + 57, look.line)) << what;
            EXPECT_TRUE(s.filled(x + 1, y + 1, x + 70, y + 7, look.body)) << what;
            EXPECT_TRUE(s.filled(x + 1, y + 34, x + 70, y + 56, look.body)) << what;
            EXPECT_TRUE(s.filled(x + 40, y + 1, x + 70, y + 56, look.body)) << what;
            EXPECT_TRUE(s.shows_text(x + 6, y + 8, slots[bank].u, look.text)) << what;
            EXPECT_TRUE(s.shows_text(x + 6, y + 24, slots[bank].size, look.text)) << what;
            expect_pins(s, x, y, look.line, true);
        }
    }
}

TEST_F(ChipPicture, BankThreeUnderTest) {
    view_draw_board();
    chip_state[3] = CHIP_TESTING;
    view_draw_chip(3);
    const Screen& s = look();
    // Yellow body (210,44)-(281,101) inside a white outline, black lettering only.
    int body = s.count(211, 45, 280, 100, YELLOW), ink = s.count(211, 45, 280, 100, BLACK);
    EXPECT_EQ(body + ink, 70 * 56);
    EXPECT_GT(ink, 0);
    EXPECT_TRUE(s.outlined(210, 44, 281, 101, WHITE));
    EXPECT_TRUE(s.shows_text(216, 52, "U5", BLACK));
    EXPECT_TRUE(s.shows_text(216, 68, "2.0M", BLACK));
    expect_pins(s, 210, 44, WHITE, true);
}

TEST_F(ChipPicture, RedrawAsFailedLeavesNothingOfTheTestLook) {
    view_draw_board();
    chip_state[3] = CHIP_TESTING;
    view_draw_chip(3);
    chip_state[3] = CHIP_FAILED;
    view_draw_chip(3);
    const Screen& s = look();
    EXPECT_EQ(s.count(210, 44, 281, 101, YELLOW), 0);
    EXPECT_EQ(s.count(210, 44, 281, 101, BLACK), 0);
    int body = s.count(211, 45, 280, 100, RED), ink = s.count(211, 45, 280, 100, WHITE);
    EXPECT_EQ(body + ink, 70 * 56);
    EXPECT_TRUE(s.shows_text(216, 52, "U5", WHITE));
    EXPECT_TRUE(s.shows_text(216, 68, "2.0M", WHITE));
}

TEST_F(ChipPicture, EmptyPositionIsAnOutlineOnTheBoard) {
    view_draw_board();
    chip_state[5] = CHIP_EMPTY;
    view_draw_chip(5);
    const Screen& s = look();
    EXPECT_TRUE(s.outlined(378, 44, 449, 101, DARK_GREY));
    EXPECT_TRUE(s.shows_text(384, 52, "U7", DARK_GREY));
    EXPECT_TRUE(s.shows_text(384, 68, "----", DARK_GREY));
    int board = s.count(379, 45, 448, 100, DARK_GREEN), ink = s.count(379, 45, 448, 100, DARK_GREY);
    EXPECT_EQ(board + ink, 70 * 56) << "no fill";
    expect_pins(s, 378, 44, DARK_GREY, false);
}

TEST_F(ChipPicture, StartUpChipsFollowTheInstalledBanks) {
    view_draw_board();
    chip_state[0] = CHIP_INSTALLED;
    chip_state[1] = CHIP_EMPTY;
    chip_state[7] = CHIP_INSTALLED;
    view_draw_chips();
    const Screen& s = look();
    EXPECT_EQ(s.at(60, 300), NEAR_BLACK);
    EXPECT_EQ(s.at(60, 224), DARK_GREEN);
    EXPECT_EQ(s.at(600, 64), NEAR_BLACK);
    EXPECT_EQ(s.at(620, 50), LIGHT_GREY) << "bank 7's right pins end at x 620";
    EXPECT_EQ(s.at(621, 50), DARK_GREEN);
}

TEST_F(ChipPicture, LedDotLightsAndDarkensInsideItsRing) {
    view_draw_board();
    view_draw_leds();
    view_set_led(LED_WR, 1);
    Screen s = look();
    // A disc of radius 5 on (108,40): half widths 5 5 4 3 2 1 by row distance.
    const int half[6] = {5, 5, 4, 3, 2, 1};
    for (int dy = -5; dy <= 5; dy++) {
        int h = half[dy < 0 ? -dy : dy];
        EXPECT_TRUE(s.filled(108 - h, 40 + dy, 108 + h, 40 + dy, YELLOW)) << dy;
        EXPECT_NE(s.at(108 - h - 1, 40 + dy), YELLOW) << dy;
        EXPECT_NE(s.at(108 + h + 1, 40 + dy), YELLOW) << dy;
    }
    EXPECT_EQ(s.count(96, 28, 120, 52, YELLOW), 81);
    EXPECT_EQ(s.at(115, 40), DARK_GREY) << "the ring stays";
    EXPECT_EQ(s.at(74, 40), DARK_GREY) << "RD untouched";
    EXPECT_EQ(s.at(40, 40), BRIGHT_GREEN) << "OK untouched";
    view_set_led(LED_WR, 0);
    s = look();
    EXPECT_EQ(s.count(96, 28, 120, 52, YELLOW), 0);
    EXPECT_TRUE(s.filled(103, 40, 113, 40, DARK_GREY));
    EXPECT_EQ(s.at(115, 40), DARK_GREY);
    EXPECT_EQ(s.at(114, 40), DARK_GREEN);
    view_set_led(LED_RD, 2);  // any non-zero value lights
    view_set_led(LED_OK, 0);
    s = look();
    EXPECT_EQ(s.at(74, 40), YELLOW);
    EXPECT_EQ(s.at(40, 40), DARK_GREY);
}

TEST(LayoutTables, DesignatorsSizesLedsAndDipLabels) {
    for (int b = 0; b < 8; b++) {
        EXPECT_EQ(BANK_CHIPS[b].u_number, b + 2);
        char size[8];
        snprintf(size, sizeof size, "%d.%dM", (b + 1) / 2, (b + 1) % 2 * 5);
        EXPECT_STREQ(BANK_CHIPS[b].size_label, size);
    }
    EXPECT_EQ(CHIP_TABLE[0].y - CHIP_TABLE[1].y, 76);
    EXPECT_EQ(CHIP_TABLE[1].y - CHIP_TABLE[2].y, 76);
    for (int b = 4; b < 8; b++) EXPECT_EQ(CHIP_TABLE[b].x - CHIP_TABLE[b - 1].x, 84);
    EXPECT_STREQ(LED_TABLE[LED_OK].label, "OK");
    EXPECT_EQ(LED_TABLE[LED_WR].x, 108);
    EXPECT_EQ(LED_TABLE[LED_RD].on_colour, YELLOW);
    // Switches 1-4 name the candidate bases in order, 5 and 6 the frames.
    for (int i = 0; i < CANDIDATE_BASE_COUNT; i++) {
        char label[16];
        snprintf(label, sizeof label, "I/O 0x%X", CANDIDATE_BASES[i]);
        EXPECT_STREQ(DIP_SWITCH_LABELS[i], label);
    }
    EXPECT_STREQ(DIP_SWITCH_LABELS[4], "0xE000");
    EXPECT_STREQ(DIP_SWITCH_LABELS[5], "0xD000");
    EXPECT_EQ(DIP_ROWS, DIP_SWITCHES + 2);
}

}  // namespace
