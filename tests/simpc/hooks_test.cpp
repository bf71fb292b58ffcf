// The hooks the bench hangs on the simulated PC: page-register writes, page
// frame cycles (which then bypass direct storage) and key-status polls.
#include <gtest/gtest.h>

#include <vector>

#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"

namespace {

struct HookSeen {
    std::vector<uint64_t> page_writes;
    int frame_cycles;
};

HookSeen seen;

struct BenchHooksTest : ::testing::Test {
    uint32_t frame = (uint32_t)SIMCARD_DEFAULTS.frame_seg << 4;
    void SetUp() override {
        seen = HookSeen{};
        simbus_reset();
        simcard_attach(SIMCARD_DEFAULTS);
        simcon_reset();
    }
    void TearDown() override { simcard_set_frame_cycle_hook(nullptr); }
};

TEST_F(BenchHooksTest, PageWriteHookSeesEveryWriteWithItsCount) {
    simcard.on_page_write = [](uint64_t n) { seen.page_writes.push_back(n); };
    simbus_port_write(SIMCARD_DEFAULTS.base, 3);
    simbus_port_read(SIMCARD_DEFAULTS.base);          // a read is no page write
    simbus_port_write(SIMCARD_DEFAULTS.base + 1, 0);  // nor another register
    simbus_port_write(SIMCARD_DEFAULTS.base, 4);
    EXPECT_EQ(seen.page_writes, (std::vector<uint64_t>{1, 2}));
}

TEST_F(BenchHooksTest, FrameCycleHookSeesEveryFrameByteAndKeepsTheData) {
    simbus_mem_write(frame + 10, 0x5A);  // direct storage: no hook yet
    simcard_set_frame_cycle_hook([] { seen.frame_cycles++; });
    EXPECT_EQ(simbus_mem_read(frame + 10), 0x5A);
    simbus_mem_write(frame + 11, 0xA5);
    simbus_port_write(SIMCARD_DEFAULTS.base, 1);  // a new page keeps the hook
    simbus_mem_write(frame + 0, 0x11);
    EXPECT_EQ(seen.frame_cycles, 3);
    simcard_set_frame_cycle_hook(nullptr);
    simbus_port_write(SIMCARD_DEFAULTS.base, 0);
    EXPECT_EQ(simbus_mem_read(frame + 11), 0xA5);
    EXPECT_EQ(seen.frame_cycles, 3);
    EXPECT_EQ(simcard_peek_bank(0, 0), 0x00);  // the write went to page 1, not page 0
    EXPECT_EQ(simcard_peek_bank(0, 16384), 0x11);
}

TEST_F(BenchHooksTest, PollHookRunsOnEveryStatusPoll) {
    int polls = 0;
    simcon.on_poll = [&polls] { polls++; };
    simcon_push_key('x');
    simcon_status();
    simcon_status();
    simcon_read();
    EXPECT_EQ(polls, 2);
}

}  // namespace
