// The thorough test (/T) run through the whole program: its bus cycles,
// what it finds that the runs cannot, its chips, its pauses on the clock,
// and ESC during a pause.
#include <gtest/gtest.h>

#include <string>

#include "memtest/test_state.h"
#include "memtest/thorough.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "tests/bench_harness.h"

namespace {

constexpr uint64_t BANK_BYTES = 524288;

struct FrameCounts {
    uint64_t reads, writes, pages;
};

FrameCounts frame_counts() {
    return {simbus_seg_reads(0xD000), simbus_seg_writes(0xD000), simcard.page_writes};
}

// One healthy bank: the march adds each op of each of its elements on every
// byte, and one page select per page and element, to the runs' cycles, and
// nothing else touches the frame.
TEST(ThoroughRun, EveryAccessOfTheMarchIsOneCountedBusCycle) {
    std::string out;
    ASSERT_EQ(run_bench({"--card", "banks=0x01", "--", "/R:1"}, &out), 0);
    FrameCounts runs = frame_counts();
    ASSERT_EQ(run_bench({"--card", "banks=0x01", "--", "/R:1", "/T:0"}, &out), 0);
    FrameCounts both = frame_counts();
    uint64_t reads = 0, writes = 0;
    for (const MarchElement& e : MARCH)
        for (int i = 0; i < e.op_count; i++) (e.ops[i].kind == MARCH_READ ? reads : writes)++;
    EXPECT_EQ(both.reads - runs.reads, reads * BANK_BYTES);
    EXPECT_EQ(both.writes - runs.writes, writes * BANK_BYTES);
    EXPECT_EQ(both.pages - runs.pages, (uint64_t)MARCH_ELEMENTS * 32);
    EXPECT_EQ(chip_state[0], CHIP_PASSED);
    EXPECT_TRUE(thorough.finished);
}

// A descending element is the exact reverse: after the 356 page writes of
// one run of one bank and the first three elements' 96, the fourth,
// down(r00,r,w,r,wFF), selects page 31 and makes its ops from offset 0x3FFF
// down, all five on each byte before the next, then page 30.
TEST(ThoroughRun, ADescendingElementRunsFromTheTopDownInProgramOrder) {
    BenchOptions options = setup_bench({"--card", "banks=0x01", "--", "/R:1", "/T:0"});
    simcard.on_page_write = [](uint64_t writes) {
        if (writes == 356 + 3 * 32) simbus_log_start(1u << 18);  // the third element's last page
        if (writes == 356 + 3 * 32 + 2) simbus_log_stop();
    };
    std::string out;
    ASSERT_EQ(run_program(options, &out), 0);
    const std::vector<SimCycle>& log = simbus.log;
    auto page_select = [&](size_t from) {
        while (from < log.size() && !(log[from].kind == SIM_PORT_WRITE && log[from].addr == 0x268))
            from++;
        return from;
    };
    size_t first = page_select(0);
    ASSERT_LT(first + 5 * 16384, log.size());
    EXPECT_EQ(log[first].value, 31);
    const SimCycleKind KINDS[5] = {SIM_MEM_READ, SIM_MEM_READ, SIM_MEM_WRITE, SIM_MEM_READ,
                                   SIM_MEM_WRITE};
    for (uint32_t i = 0; i < 16384; i++) {
        uint32_t addr = 0xD0000 + 0x3FFF - i;
        for (int op = 0; op < 5; op++)
            ASSERT_EQ(log[first + 1 + 5 * i + op],
                      (SimCycle{KINDS[op], addr, (uint8_t)(op == 4 ? 0xFF : 0x00)}))
                << i << " op " << op;
    }
    size_t next = page_select(first + 1);
    ASSERT_LT(next, log.size());
    EXPECT_EQ(log[next].value, 30);
}

// A coupling whose aggressor lies below its victim passes the runs; the
// thorough test finds it, names both cells, and fails the chip.
TEST(ThoroughRun, FindsACouplingFromBelowThatTheRunsPass) {
    std::string out;
    std::vector<std::string> card = {"--card", "banks=0x03", "--fault",
                                     "1:cf-invert:0x0200:0:0x4200:0:up", "--"};
    std::vector<std::string> runs = card, thorough = card;
    runs.push_back("/R:1");
    thorough.insert(thorough.end(), {"/R:1", "/T:1"});
    ASSERT_EQ(run_bench(runs, &out), 0);
    ASSERT_EQ(run_bench(thorough, &out), 1);
    EXPECT_NE(out.find("Thorough test: banks 0 1, 9 march elements, pauses of 1 s: 3 errors.\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("Thorough  Bank 1  U3  1.0M : 3 errors\n"
                       "  first: page 33  off 0x0200  expected 0x00  read 0x01   in "
                       "up(r00,w,r,wFF) after a pause  (bad=0x01)\n"
                       "  -> coupling: page 33  off 0x0200  bit(s) D0 invert(s) when page 32  "
                       "off 0x0200  bit D0 rises.\n"
                       "     The lines passed the runs: the fault is inside U3, replace it.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("Bank 1  U3"), out.find("Thorough  Bank 1  U3") + 10);  // no runs' block
    EXPECT_EQ(chip_state[0], CHIP_PASSED);
    EXPECT_EQ(chip_state[1], CHIP_FAILED);
}

// Each pause waits its seconds on the machine's clock: the waits add up to
// two pauses of 2 s, within a timer tick each.
TEST(ThoroughRun, ThePausesTakeTheirSecondsOnTheClock) {
    std::string out;
    ASSERT_EQ(run_bench({"--card", "banks=0x01", "--", "/R:1", "/T:2"}, &out), 0);
    const uint64_t tick = 54925402;
    EXPECT_GE(simclock.idle_ns + 2 * tick, 4000000000u);
    EXPECT_LE(simclock.idle_ns, 4000000000u + 2 * tick);
    ASSERT_EQ(run_bench({"--card", "banks=0x01", "--", "/R:1", "/T:0"}, &out), 0);
    EXPECT_EQ(simclock.idles, 0u);
}

// The pauses poll the keyboard between their reads of the clock and their
// idle calls: no wait for a key. The one wait is the result screen's, so a
// key pressed there (ESC, as --keys esc@result presses it) ends the result
// screen instead of aborting the test in a pause.
TEST(ThoroughRun, APauseIsNoWaitForAKey) {
    BenchOptions options = setup_bench({"--card", "banks=0x01", "--", "/R:1", "/T:1"});
    simcon.on_wait = [] { simcon_push_key(27); };
    std::string out;
    EXPECT_EQ(run_program(options, &out), 0);
    EXPECT_TRUE(thorough.finished);
    EXPECT_EQ(simcon.waits, 1u);
    EXPECT_GE(simclock.idles, 2u);
}

// ESC during the first pause ends the test at the next poll: the abort's
// exit code, no report, no element after the pause; the bank its run passed
// is shown passed again.
TEST(ThoroughRun, EscDuringAPauseAborts) {
    BenchOptions options = setup_bench({"--card", "banks=0x01", "--", "/R:1", "/T:5"});
    simclock.on_idle = [](uint64_t) {
        if (simclock.idles == 3) simcon_push_key(27);
    };
    std::string out;
    EXPECT_EQ(run_program(options, &out), 4);
    EXPECT_EQ(out, "");
    EXPECT_EQ(simclock.idles, 3u);
    EXPECT_FALSE(thorough.finished);
    EXPECT_EQ(chip_state[0], CHIP_PASSED);
}

}  // namespace
