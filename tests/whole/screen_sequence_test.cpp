// The screen over a whole run of the program on the bench: the start-up
// order of the set-up and drawing, the start-up picture, and the LEDs and
// result box that each outcome leaves for the final key wait.
#include <gtest/gtest.h>

#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "tests/bench_harness.h"
#include "tests/gfx_trace.h"
#include "tests/picture_fixture.h"

namespace {

Screen captured;
uint64_t capture_at_pages;

void capture_on_page_write(uint64_t pages) {
    if (pages == capture_at_pages) captured.capture();
}

TEST(ScreenSequence, StartUpPictureBeforeTheFirstTestPage) {
    BenchOptions options = setup_bench({"--", "/R:1"});
    // The frame test writes the page register five times; the sixth write is
    // the test's first page.
    capture_at_pages = 6;
    simcard.on_page_write = capture_on_page_write;
    std::string out;
    ASSERT_EQ(run_program(options, &out), 0);
    const Screen& s = captured;
    EXPECT_TRUE(s.shows_text(40, 402, "Ready. Running 1 test cycle(s) per bank...", LIGHT_GREY));
    EXPECT_TRUE(s.outlined(24, 396, 615, 477, LIGHT_GREY));
    EXPECT_TRUE(s.shows_text(8, 4, "BANKTEST - KX77 MEMORIX Production Test v2.2", WHITE));
    EXPECT_TRUE(s.shows_text(150, 340, "MXBRD-11_V110", OFF_WHITE));
    EXPECT_TRUE(s.shows_text(299, 240, "v0.8", BLACK));
    EXPECT_EQ(s.at(40, 40), BRIGHT_GREEN);
    EXPECT_EQ(s.at(74, 40), DARK_GREY);
    EXPECT_EQ(s.at(108, 40), DARK_GREY);
    EXPECT_EQ(s.at(60, 300), YELLOW) << "U2, bank 0, is under test";
    EXPECT_EQ(s.at(60, 224), NEAR_BLACK) << "U3 installed, not yet tested";
    EXPECT_EQ(s.at(260, 70), NEAR_BLACK) << "U5";
    for (int x : {294, 378, 462, 546}) {
        EXPECT_TRUE(s.outlined(x, 44, x + 71, 101, DARK_GREY)) << "empty position at " << x;
        EXPECT_EQ(s.at(x + 50, 70), DARK_GREEN);
    }
    EXPECT_TRUE(s.filled(462, 172, 476, 177, RED)) << "DIP 1 on for base 0x268";
    EXPECT_TRUE(s.filled(462, 277, 476, 282, RED)) << "DIP 6 on for frame D000";
}

// The VGA cycles of the start-up, in order, from the bus log of a run.
TEST(ScreenSequence, SetUpRegistersPaletteThenClearBeforeAnyDrawing) {
    BenchOptions options = setup_bench({"--", "/R:1"});
    simbus_log_start(600000);
    std::string out;
    ASSERT_EQ(run_program(options, &out), 0);
    std::vector<SimCycle> vga;
    for (const SimCycle& c : simbus.log) {
        bool port = c.kind == SIM_PORT_READ || c.kind == SIM_PORT_WRITE;
        if ((port && c.addr >= 0x3C0 && c.addr <= 0x3DA) || (!port && trace_is_vram(c.addr)))
            vga.push_back(c);
    }
    simbus_log_stop();
    const size_t regs = 12, palette = 1 + 32 + 1 + 64, clear = 4 + 38400;
    ASSERT_GT(vga.size(), regs + palette + clear);
    const SimCycle init[12] = {{SIM_PORT_WRITE, 0x3C4, 0x02}, {SIM_PORT_WRITE, 0x3C5, 0x0F},
                               {SIM_PORT_WRITE, 0x3CE, 0x05}, {SIM_PORT_WRITE, 0x3CF, 0x00},
                               {SIM_PORT_WRITE, 0x3CE, 0x03}, {SIM_PORT_WRITE, 0x3CF, 0x00},
                               {SIM_PORT_WRITE, 0x3CE, 0x01}, {SIM_PORT_WRITE, 0x3CF, 0x0F},
                               {SIM_PORT_WRITE, 0x3CE, 0x00}, {SIM_PORT_WRITE, 0x3CF, 0x00},
                               {SIM_PORT_WRITE, 0x3CE, 0x08}, {SIM_PORT_WRITE, 0x3CF, 0xFF}};
    for (size_t i = 0; i < regs; i++) EXPECT_EQ(vga[i], init[i]) << "cycle " << i;
    EXPECT_EQ(vga[regs].kind, SIM_PORT_READ);
    EXPECT_EQ(vga[regs].addr, 0x3DAu);
    EXPECT_EQ(vga[regs + 1], (SimCycle{SIM_PORT_WRITE, 0x3C0, 0x00}));
    EXPECT_EQ(vga[regs + palette - 1], (SimCycle{SIM_PORT_WRITE, 0x3C9, 63})) << "white's blue";
    std::vector<SimCycle> rest(vga.begin() + regs + palette, vga.end());
    GfxTrace t = trace_decode(rest);
    ASSERT_GE(t.paints.size(), 38400u + 1);
    EXPECT_EQ(t.gc_writes[0], (GcWrite{0x00, 0x00})) << "clear in colour 0";
    for (uint16_t i = 0; i < 38400; i++)
        if (!(t.paints[i] == PaintOp{i, 0, 0xFF, false})) {
            ADD_FAILURE() << "clear write " << i;
            break;
        }
    EXPECT_EQ(t.paints[38400].colour, DARK_BLUE) << "the title bar is drawn first";
    EXPECT_EQ(t.paints[38400].offset, 0);
    // From here on, through the picture and the first part of the test,
    // drawing writes only Set/Reset and Bit Mask and reads every partial
    // byte into the latches just before writing it.
    EXPECT_EQ(t.other_ports, 0);
    EXPECT_EQ(t.stray_reads, 0);
    EXPECT_EQ(t.nonzero_writes, 0);
    int unlatched = 0;
    for (const GcWrite& w : t.gc_writes) EXPECT_TRUE(w.index == 0x00 || w.index == 0x08);
    for (const PaintOp& p : t.paints) unlatched += !p.latched && p.mask != 0xFF;
    EXPECT_EQ(unlatched, 0);
    EXPECT_GT(t.paints.size(), 38400u + 100000u) << "the log reaches into the test";
}

struct Outcome {
    std::vector<std::string> words;
    int exit_code;
    uint8_t ok_led;
    int box_x1, box_x2;
    uint8_t box_fill;
};

Screen at_wait;

TEST(ScreenSequence, EachOutcomeLeavesItsLedsAndBox) {
    const Outcome cases[] = {
        {{"--", "/R:1"}, 0, BRIGHT_GREEN, 120, 520, BRIGHT_GREEN},
        {{"--fault", "2:float", "--", "/R:1"}, 1, DARK_GREY, 90, 548, RED},
        {{"--keys", "esc@pages=40", "--", "/R:1"}, 4, DARK_GREY, 140, 500, YELLOW},
    };
    for (const Outcome& c : cases) {
        BenchOptions options = setup_bench(c.words);
        simcon.on_wait = [] { at_wait.capture(); };
        std::string out;
        EXPECT_EQ(run_program(options, &out), c.exit_code);
        const Screen& s = at_wait;
        EXPECT_EQ(s.at(40, 40), c.ok_led) << c.exit_code;
        EXPECT_EQ(s.at(74, 40), DARK_GREY) << "RD dark after the test";
        EXPECT_EQ(s.at(108, 40), DARK_GREY) << "WR dark after the test";
        EXPECT_TRUE(s.outlined(c.box_x1, 402, c.box_x2, 472, WHITE)) << c.exit_code;
        EXPECT_EQ(s.at(c.box_x1 + 3, 420), c.box_fill) << c.exit_code;
    }
}

}  // namespace
