// The progress panel during the test (status line, both bars, values, the
// RD and WR LEDs) and the three result boxes.
#include <gtest/gtest.h>

#include <cstdio>

#include "gfx/text.h"
#include "tests/picture_fixture.h"
#include "view/board.h"
#include "view/chip.h"
#include "view/layout.h"
#include "view/progress.h"

namespace {

using ProgressPicture = Picture;

// The first column of a bar at x 96 that is dark grey, i.e. how many
// pixels are coloured; -1 when the row is not a clean split.
int coloured_width(const Screen& s, int y, uint8_t colour) {
    // Counts coloured pixels from the left end until the colour changes or the 402 columns are
    // used up.
    int w = 0;
    while (w < 402 && s.at(96 + w, y) == colour) w++;
    // The rest of the row must be dark grey without exception. A gap, a stray pixel or a wrong
    // colour gives -1, which matches no expected width, so it cannot pass for a short bar.
    for (int x = 96 + w; x < 96 + 402; x++)
        if (s.at(x, y) != DARK_GREY) return -1;
    return w;
}

TEST_F(ProgressPicture, BarFillsItsShareInsideAFrame) {
    // The width is 402 * percent / 100, rounded down: 82 gives 329.64 and thus 329, 99 gives
    // 397.98 and thus 397. Below 0 and above 100 the bar stays empty or full, even at the ends of
    // the int16_t range. At 100 percent the product is 40200, already more than an int16_t holds.
    struct Case {
        int16_t percent;
        int width;  // coloured pixels of 402
    } cases[] = {{0, 0},     {1, 4},     {50, 201}, {82, 329},   {99, 397},
                 {100, 402}, {150, 402}, {-5, 0},   {-32768, 0}, {32767, 402}};
    for (const Case& c : cases) {
        // Removes the bar of the case before, and provides the black that the ring at 94 to 499 is
        // compared with.
        gfx_clear(BLACK);
        view_progress_bar(96, 420, 402, c.percent, BRIGHT_GREEN);
        const Screen& s = look();
        // Checks each of the 12 rows. ASSERT leaves the test at the first bad one, so a wrong
        // width is reported once and not twelve times.
        for (int y = 420; y <= 431; y++)
            ASSERT_EQ(coloured_width(s, y, BRIGHT_GREEN), c.width) << c.percent << "% row " << y;
        // The frame lies one pixel outside the bar, from 96 - 1 to 96 + 402, and takes nothing
        // from its width.
        EXPECT_TRUE(s.outlined(95, 419, 498, 432, LIGHT_GREY)) << c.percent;
        EXPECT_TRUE(s.outlined(94, 418, 499, 433, BLACK)) << c.percent;
    }
}

TEST_F(ProgressPicture, HalfBarColoursUpToX296) {
    view_progress_bar(96, 444, 402, 50, LIGHT_CYAN);
    const Screen& s = look();
    // Half of 402 is 201 pixels, so the last coloured column is 96 + 200 = 296.
    EXPECT_TRUE(s.filled(96, 444, 296, 455, LIGHT_CYAN));
    EXPECT_TRUE(s.filled(297, 444, 497, 455, DARK_GREY));
}

// One call of view_show_progress() and what it must show. The first four fields are the input, the
// others the expected text, bar widths and operation.
struct ProgressCase {
    // Read by the view from the globals of the same name; their share is the Total bar and its
    // value.
    int32_t steps_done, steps_total;
    int16_t percent;
    PassPhase phase;
    const char* current_text;
    int current_width;
    const char* total_text;
    int total_width;
    // Repeats the phase as a flag, to choose the expected word and LED.
    bool writing;
};

TEST_F(ProgressPicture, PanelShowsRunBarsValuesAndTheLedOfTheOperation) {
    // The first case has no steps at all and must give 0 and not a division by zero. 25 of 2560 is
    // 0.98 percent and shows 0, 26 is 1.02 and shows 1. 3000 of 2560 is held at 100, in the text
    // too, whereas the current value is printed as passed, 150% or -5%, and only its bar is
    // limited.
    const ProgressCase cases[] = {
        {0, 0, 0, PHASE_WRITE, "  0%", 0, "  0%", 0, true},
        {1280, 2560, 50, PHASE_READ, " 50%", 201, " 50%", 201, false},
        {25, 2560, 82, PHASE_WRITE, " 82%", 329, "  0%", 0, true},
        {26, 2560, 100, PHASE_READ, "100%", 402, "  1%", 4, false},
        {3000, 2560, 150, PHASE_READ, "150%", 402, "100%", 402, false},
        {960, 960, -5, PHASE_WRITE, " -5%", 0, "100%", 402, true},
    };
    for (const ProgressCase& c : cases) {
        view_draw_board();
        // Gives both operation LEDs a dark start, so the one lit in the case before cannot pass
        // for this one's.
        view_draw_leds();
        view_draw_edge();
        view_draw_progress_frame();
        // The totals go in before the call, which receives only the percentage of the current pass
        // as an argument.
        steps_done = c.steps_done;
        steps_total = c.steps_total;
        view_show_progress(2, 3, 3, "0x55", c.phase, c.percent);
        const Screen& s = look();
        const char* word = c.writing ? "write" : "read";
        std::string what = std::string(word) + " " + c.current_text;
        char status[64];
        // Bank index 3 appears as chip U5, since designators start at U2 for bank 0.
        snprintf(status, sizeof status, "Run 2/3   Chip U5   Pattern 0x55   %s", word);
        EXPECT_TRUE(s.shows_text(40, 402, status, PALE_GREY)) << what;
        EXPECT_TRUE(s.shows_text(30, 422, "Current", OFF_WHITE));
        EXPECT_TRUE(s.shows_text(30, 446, "Total", OFF_WHITE));
        // One row through the middle of each bar is enough here: 425 lies within 420 to 431, 450
        // within 444 to 455.
        EXPECT_EQ(coloured_width(s, 425, BRIGHT_GREEN), c.current_width) << what;
        EXPECT_EQ(coloured_width(s, 450, LIGHT_CYAN), c.total_width) << what;
        EXPECT_TRUE(s.outlined(95, 419, 498, 432, LIGHT_GREY));
        EXPECT_TRUE(s.outlined(95, 443, 498, 456, LIGHT_GREY));
        EXPECT_TRUE(s.shows_text(514, 422, c.current_text, PALE_GREY)) << what;
        EXPECT_TRUE(s.shows_text(514, 446, c.total_text, PALE_GREY)) << what;
        // The dots of WR and RD are centred on (108,40) and (74,40). Exactly one of them is lit
        // after each update.
        EXPECT_EQ(s.at(108, 40), c.writing ? YELLOW : DARK_GREY) << "WR " << what;
        EXPECT_EQ(s.at(74, 40), c.writing ? DARK_GREY : YELLOW) << "RD " << what;
        EXPECT_TRUE(s.outlined(24, 396, 615, 477, LIGHT_GREY)) << "the frame stays";
    }
}

TEST_F(ProgressPicture, EachUpdateReplacesTheWholePanel) {
    view_draw_progress_frame();
    // Stands where the status line will go, but in light grey and not pale grey, so that anything
    // left of it can be counted by colour.
    gfx_printf(40, 402, LIGHT_GREY, "Ready. Running %d test cycle(s) per bank...", 3);
    steps_total = 960;
    steps_done = 960;
    // The first update has full bars and a long pattern name, the second a 0 percent bar and a
    // shorter line. What the second fails to erase stays visible.
    view_show_progress(1, 1, 7, "addr^data", PHASE_READ, 100);
    view_show_progress(1, 1, 0, "0x00", PHASE_WRITE, 0);
    const Screen& s = look();
    // Stops at row 410 and starts inside the frame, because the panel's frame and the bar frames
    // from row 419 are light grey as well.
    EXPECT_EQ(s.count(25, 397, 614, 410, LIGHT_GREY), 0) << "no start-up line left";
    EXPECT_EQ(s.count(25, 397, 614, 476, BRIGHT_GREEN), 0) << "no old bar left";
    EXPECT_TRUE(s.shows_text(40, 402, "Run 1/1   Chip U2   Pattern 0x00   write", PALE_GREY));
    // The new line has 40 characters and ends at x 359. The old one had 44, so its last four would
    // still show from x 360.
    EXPECT_EQ(s.count(40 + 8 * 40, 402, 614, 409, PALE_GREY), 0) << "nothing of the longer line";
}

TEST_F(ProgressPicture, ClearLeavesTheFrame) {
    view_draw_progress_frame();
    view_show_progress(1, 3, 0, "0xFF", PHASE_WRITE, 40);
    // The frame is not drawn again afterwards, so clearing must not touch it.
    view_clear_progress();
    const Screen& s = look();
    EXPECT_TRUE(s.outlined(24, 396, 615, 477, LIGHT_GREY));
    EXPECT_TRUE(s.filled(25, 397, 614, 476, BLACK));
}

// Expected geometry and texts of one result box. The rows are the same for each box, 402 to 472,
// so only the columns are listed.
struct BoxCase {
    const char* name;
    int x1, x2;
    uint8_t fill, inner;  // inner: NO_COLOUR when the box has none
    // Start columns of the two lines. Pass and abort texts are centred on x 320: 21 characters are
    // 168 pixels wide and start at 236. The fail texts start at 110 whatever the length of the
    // error count.
    int text_x1, text_x2;
    const char *line1, *line2;
    uint8_t ink;
};

void expect_box(const Screen& s, const BoxCase& b) {
    EXPECT_TRUE(s.outlined(b.x1, 402, b.x2, 472, WHITE)) << b.name;
    // Without an inner line the same ring must have the fill colour, so a line drawn by mistake is
    // caught.
    if (b.inner != NO_COLOUR) {
        EXPECT_TRUE(s.outlined(b.x1 + 2, 404, b.x2 - 2, 470, b.inner)) << b.name;
    } else {
        EXPECT_TRUE(s.outlined(b.x1 + 2, 404, b.x2 - 2, 470, b.fill)) << b.name;
    }
    EXPECT_TRUE(s.outlined(b.x1 + 1, 403, b.x2 - 1, 471, b.fill)) << b.name;
    // Plain fill between the inner ring and the first text line, which starts at row 422.
    EXPECT_TRUE(s.filled(b.x1 + 3, 405, b.x2 - 3, 421, b.fill)) << b.name;
    EXPECT_TRUE(s.shows_text(b.text_x1, 422, b.line1, b.ink)) << b.name;
    EXPECT_TRUE(s.shows_text(b.text_x2, 446, b.line2, b.ink)) << b.name;
}

TEST_F(ProgressPicture, ResultBoxesOnTheEmptyPanel) {
    const char* hint = "Red chips = fault.  Press a key for detailed report";
    // clang-format off
    const BoxCase pass = {"pass", 120, 520, BRIGHT_GREEN, DARK_GREEN, 224, 224,
                          "*** ALL TESTS PASSED ***", "Card is production-ready", BLACK};
    const BoxCase fail1 = {"fail 1", 90, 548, RED, DARK_RED, 110, 110,
                           "*** FAIL: 1 errors ***", hint, WHITE};
    const BoxCase fail32000 = {"fail 32000", 90, 548, RED, DARK_RED, 110, 110,
                               "*** FAIL: 32000 errors ***", hint, WHITE};
    const BoxCase abort = {"abort", 140, 500, YELLOW, NO_COLOUR, 240, 236,
                           "Test aborted by user", "Press any key to exit", BLACK};
    // clang-format on
    struct {
        const BoxCase* box;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*show)();
    } cases[] = {
        {&pass, [] { view_show_pass(); }},
        {&fail1, [] { view_show_fail(1); }},
        {&fail32000, [] { view_show_fail(32000); }},
        {&abort, [] { view_show_abort(); }},
    };
    for (const auto& c : cases) {
        view_draw_edge();
        // Empties the panel, so the box of the case before cannot show beside a narrower one.
        view_draw_progress_frame();
        c.show();
        const Screen& s = look();
        expect_box(s, *c.box);
        // The panel to the left, to the right and above the box must stay black.
        EXPECT_TRUE(s.filled(25, 397, c.box->x1 - 1, 476, BLACK)) << c.box->name;
        EXPECT_TRUE(s.filled(c.box->x2 + 1, 397, 614, 476, BLACK)) << c.box->name;
        EXPECT_TRUE(s.filled(c.box->x1, 397, c.box->x2, 401, BLACK)) << c.box->name;
    }
}

TEST_F(ProgressPicture, AbortBoxStandsOverTheLastProgressPicture) {
    view_draw_progress_frame();
    steps_total = 2560;
    steps_done = 1000;
    view_show_progress(1, 3, 2, "0xAA", PHASE_READ, 60);
    // Drawn without clearing the panel first, so whatever lies outside the box must survive.
    view_show_abort();
    const Screen& s = look();
    expect_box(s, {"abort", 140, 500, YELLOW, NO_COLOUR, 240, 236, "Test aborted by user",
                   "Press any key to exit", BLACK});
    EXPECT_TRUE(s.shows_text(30, 422, "Current", OFF_WHITE));
    EXPECT_TRUE(s.shows_text(30, 446, "Total", OFF_WHITE));
    EXPECT_TRUE(s.shows_text(514, 422, " 60%", PALE_GREY));
    // 1000 of 2560 steps are 39.06 percent, rounded down to 39.
    EXPECT_TRUE(s.shows_text(514, 446, " 39%", PALE_GREY));
    // The box begins at x 140. Twelve characters from x 40 end at 135, and the thirteenth would
    // already be cut.
    EXPECT_TRUE(s.shows_text(40, 402, "Run 1/3   Ch", PALE_GREY)) << "start of the status line";
    // Both bars reach further right, 60 percent of 402 being 241 pixels, but only the columns
    // before x 140 remain visible.
    EXPECT_TRUE(s.filled(96, 420, 139, 431, BRIGHT_GREEN)) << "left end of the current bar";
    EXPECT_TRUE(s.filled(96, 444, 139, 455, LIGHT_CYAN)) << "left end of the total bar";
    EXPECT_TRUE(s.filled(501, 419, 501, 432, BLACK));
}

}  // namespace
