// The far segment calls of the native platform: each one is one counted,
// logged bus cycle at segment * 16 + offset, wherever the segment starts and
// whatever the offset, and it follows the storage of the moment.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "simpc/bus.h"

namespace {

struct Seen {
    uint32_t addr[4];
    int count;
};

uint8_t recording_read(void* ctx, uint32_t addr) {
    Seen* s = static_cast<Seen*>(ctx);
    if (s->count < 4) s->addr[s->count] = addr;
    s->count++;
    return (uint8_t)(addr ^ (addr >> 8));
}

void recording_write(void* ctx, uint32_t addr, uint8_t) { recording_read(ctx, addr); }

struct FarCase {
    uint16_t seg;
    uint16_t off;
};

// Block-aligned and unaligned segments, offsets inside the first block, in
// the next one and past the 1 MB wrap.
const FarCase CASES[] = {
    {0xD000, 0x0000}, {0xD000, 0x3FFF}, {0xD000, 0x4000}, {0xD123, 0x0010},
    {0xD0FF, 0x3FF8}, {0xFC00, 0x3FFF}, {0xFFFF, 0x0015}, {0xF000, 0xFFFF},
};

TEST(PlatformFar, EachCallIsOneCycleAtItsLinearAddress) {
    for (const FarCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << std::hex << c.seg << ":" << c.off);
        uint32_t linear = (((uint32_t)c.seg << 4) + c.off) & (SIM_MEM_SIZE - 1);
        uint32_t block = linear >> SIM_BLOCK_SHIFT;
        simbus_reset();
        Seen seen = {};
        simbus_claim_mem(0, SIM_MEM_SIZE - 1, recording_read, recording_write, &seen);
        simbus_log_start(4);
        plat_far_select(c.seg);
        plat_far_poke(c.off, 0x5E);
        uint8_t got = plat_far_peek(c.off);
        simbus_log_stop();
        EXPECT_EQ(got, (uint8_t)(linear ^ (linear >> 8)));
        ASSERT_EQ(seen.count, 2);
        EXPECT_EQ(seen.addr[0], linear);
        EXPECT_EQ(seen.addr[1], linear);
        std::vector<SimCycle> want = {{SIM_MEM_WRITE, linear, 0x5E}, {SIM_MEM_READ, linear, got}};
        EXPECT_EQ(simbus.log, want);
        EXPECT_EQ(simbus_block_writes(block), 1u);
        EXPECT_EQ(simbus_block_reads(block), 1u);
        EXPECT_EQ(simbus.cycles, 2u);
    }
}

// The card swaps the page frame's storage on every page select, and clears
// it to see the cycles: the far calls after a select keep up with it.
TEST(PlatformFar, FollowsStorageChangedAfterTheSelect) {
    static uint8_t first[SIM_BLOCK_SIZE], second[SIM_BLOCK_SIZE];
    simbus_reset();
    Seen seen = {};
    simbus_claim_mem(0xD0000, 0xD3FFF, recording_read, recording_write, &seen);
    plat_far_select(0xD000);
    simbus_set_direct(0xD0000, first, first);
    plat_far_poke(0x100, 0x11);
    simbus_set_direct(0xD0000, second, second);
    plat_far_poke(0x100, 0x22);
    simbus_set_direct(0xD0000, nullptr, nullptr);
    plat_far_poke(0x100, 0x33);
    EXPECT_EQ(first[0x100], 0x11);
    EXPECT_EQ(second[0x100], 0x22);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.addr[0], 0xD0100u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 3u);
}

}  // namespace
