// The DOS console: scripted keys wait for their page count, and a program
// that polls without doing anything else is taken to wait for a key.
#include "simpc/dos_console.h"

#include <gtest/gtest.h>

#include "simpc/bus.h"
#include "simpc/clock.h"

namespace {

uint64_t pages;

void fresh() {
    simbus_reset();
    simclock_reset();
    simcon_reset();
    pages = 0;
    simcon.page_writes = [] { return pages; };
}

TEST(DosConsole, ScriptedKeysWaitForTheirPageCount) {
    fresh();
    simcon.script = {{{27, 0}, 1, 5}, {{0xE0, 0x48}, 2, 7}};
    pages = 4;
    EXPECT_EQ(simcon_status(), 0);
    simbus_port_read(0x80);  // some work between polls
    pages = 5;
    EXPECT_EQ(simcon_status(), 1);
    EXPECT_EQ(simcon_read(), 27);
    simbus_port_read(0x80);
    EXPECT_EQ(simcon_status(), 0);
    pages = 9;
    simbus_port_read(0x80);
    EXPECT_EQ(simcon_status(), 1);
    EXPECT_EQ(simcon_read(), 0xE0);
    EXPECT_EQ(simcon_read(), 0x48);
    EXPECT_EQ(simcon.waits, 0u);
}

TEST(DosConsole, TwoIdlePollsAreAKeyWait) {
    fresh();
    int called = 0;
    simcon.on_wait = [&] {
        called++;
        simcon_push_key('q');
    };
    EXPECT_EQ(simcon_status(), 0);  // a single poll is only a poll
    EXPECT_EQ(simcon_status(), 1);  // nothing happened since: a wait
    EXPECT_EQ(called, 1);
    EXPECT_EQ(simcon_read(), 'q');
}

// A program that reads the clock or idles between its polls is pausing.
TEST(DosConsole, PollsAroundAClockCallAreNoWait) {
    fresh();
    int waits = 0;
    simcon.on_wait = [&] { waits++; };
    EXPECT_EQ(simcon_status(), 0);
    simclock_idle();
    EXPECT_EQ(simcon_status(), 0);
    simclock_ticks();
    EXPECT_EQ(simcon_status(), 0);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(simcon_status(), 1);  // nothing in between this time
    EXPECT_EQ(waits, 1);
}

TEST(DosConsole, DrainingTheQueueIsNoWait) {
    fresh();
    int waits = 0;
    simcon.on_wait = [&] { waits++; };
    simcon_push_key(27);
    simcon_push_key(0xE0);
    simcon_push_key(0x48);
    // The poll-read loop of a key drain: no bus cycle anywhere in it.
    int read = 0;
    while (simcon_status() && read < 10) {
        simcon_read();
        read++;
    }
    EXPECT_EQ(read, 3);
    EXPECT_EQ(waits, 0);
    EXPECT_EQ(simcon_status(), 1);  // the next idle poll is a wait
    EXPECT_EQ(waits, 1);
}

TEST(DosConsole, AWaitWithNobodyToPressSuppliesEnter) {
    fresh();
    simcon_status();
    EXPECT_EQ(simcon_status(), 1);
    EXPECT_EQ(simcon_read(), 13);
    EXPECT_EQ(simcon_read(), 13);  // a read with an empty queue waits too
    EXPECT_EQ(simcon.waits, 2u);
}

TEST(DosConsole, OutputAndExitAreKept) {
    fresh();
    simcon_write("ab\r\n", 4);
    simcon_exit(3);
    EXPECT_EQ(simcon.output, "ab\r\n");
    EXPECT_TRUE(simcon.exited);
    EXPECT_EQ(simcon.exit_code, 3);
}

}  // namespace
