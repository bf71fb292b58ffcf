// The simulated clock: time follows the bus cycles, a wait jumps to the
// next timer tick, and the BIOS and DOS calls read and move it.
#include "simpc/clock.h"

#include <gtest/gtest.h>

#include "simpc/bus.h"

namespace {

struct Clock : testing::Test {
    void SetUp() override {
        simbus_reset();
        simclock_reset();
    }
    // `n` port reads of a port nobody claims: bus cycles and nothing else.
    static void cycles(uint64_t n) {
        for (uint64_t i = 0; i < n; i++) simbus_port_read(0x100);
    }
};

TEST_F(Clock, TimeIsTheBusCyclesAtIsaSpeed) {
    EXPECT_EQ(simclock_now_ns(), 0u);
    cycles(1000);
    EXPECT_EQ(simclock_now_ns(), 1000u * SIMCLOCK_CYCLE_NS);
    // One tick is 65536 / 1193182 s = 54,925,401.6 ns, 76,285 cycles and a bit.
    cycles(76285 - 1000);
    EXPECT_EQ(simclock_ticks(), 0u);
    cycles(1);
    EXPECT_EQ(simclock_ticks(), 1u);
}

uint64_t other_pc_ns;

// Another PC's clock, as the card in DOSBox's slot has it: the bus cycles
// no longer move the time, the source does, and the ticks follow it.
TEST_F(Clock, AnotherPcsClockReplacesTheBusTime) {
    other_pc_ns = 5;
    simclock.source_ns = [] { return other_pc_ns; };
    cycles(1000);
    EXPECT_EQ(simclock_now_ns(), 5u);
    other_pc_ns = 54925402;
    EXPECT_EQ(simclock_ticks(), 1u);
    simclock_reset();
    EXPECT_EQ(simclock_now_ns(), 1000u * SIMCLOCK_CYCLE_NS);
}

TEST_F(Clock, AWaitEndsAtTheStartOfTheNextTick) {
    cycles(10);
    simclock_idle();
    EXPECT_EQ(simclock_ticks(), 1u);
    EXPECT_EQ(simclock_now_ns(), 54925402u);  // the first whole nanosecond of tick 1
    // Eighteen more waits from a tick's start are eighteen ticks: a second
    // and a bit, whatever the bus did in between.
    for (int i = 0; i < 18; i++) {
        cycles(100);
        simclock_idle();
    }
    EXPECT_EQ(simclock_ticks(), 19u);
    EXPECT_EQ(simclock.idles, 19u);
}

TEST_F(Clock, AWaitTellsTheHookHowLongItWas) {
    static uint64_t waited;
    waited = 0;
    simclock.on_idle = [](uint64_t ns) { waited += ns; };
    cycles(1);
    simclock_idle();
    simclock_idle();
    EXPECT_EQ(waited, simclock_now_ns() - SIMCLOCK_CYCLE_NS);
    EXPECT_EQ(simclock_ticks(), 2u);
}

TEST_F(Clock, TheBiosTickCountIsInCxDx) {
    simclock.idle_ns = 0x12345ull * 54925402u;  // tick 0x12345
    SimRegs r = {};
    r.ax = 0x0000;
    simclock_int1a(r);
    EXPECT_EQ(r.cx, 0x0001);
    EXPECT_EQ(r.dx, 0x2345);
    EXPECT_EQ(r.ax & 0xFF, 0);  // not past midnight
    r.ax = 0x0100;              // set the count: not for the program to do
    EXPECT_THROW(simclock_int1a(r), SimError);
}

TEST_F(Clock, TheCountStartsAgainAtMidnight) {
    simclock.idle_ns = (uint64_t)SIMCLOCK_TICKS_PER_DAY * 54925402u + 5 * 54925402u;
    EXPECT_EQ(simclock_ticks(), 5u);
}

TEST_F(Clock, ReleasingTheTimeSliceIsAWait) {
    SimRegs r = {};
    r.ax = 0x1680;
    simclock_int2f(r);
    EXPECT_EQ(r.ax & 0xFF, 0);
    EXPECT_EQ(simclock_ticks(), 1u);
    r.ax = 0x1600;
    EXPECT_THROW(simclock_int2f(r), SimError);
}

}  // namespace
