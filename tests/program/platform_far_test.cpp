// The far window of the native platform: each access is one bus cycle at
// segment * 16 + offset, wherever the segment starts and whatever the
// offset; over plain storage the accesses reach the storage and are counted
// when the window closes; while a log is kept every one is logged.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "simpc/bus.h"
#include "simpc/sim_error.h"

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

// Block-aligned and unaligned segments, offsets at both ends of a window,
// across a block boundary and past the 1 MB wrap.
const FarCase CASES[] = {
    {0xD000, 0x0000}, {0xD000, 0x3FFF}, {0xD123, 0x0010}, {0xD0FF, 0x3FF8},
    {0xFC00, 0x3FFF}, {0xFFFF, 0x0015}, {0xFFFF, 0x3FFF},
};

// With plain storage behind every block or with none, and with the log on
// or off: the cycle lands at its linear address, once, and is counted there.
TEST(PlatformFar, EachAccessIsOneCycleAtItsLinearAddress) {
    static uint8_t storage[SIM_BLOCKS][SIM_BLOCK_SIZE];
    for (bool plain : {false, true}) {
        for (bool logging : {false, true}) {
            for (const FarCase& c : CASES) {
                SCOPED_TRACE(testing::Message()
                             << std::hex << c.seg << ":" << c.off
                             << (plain ? " plain" : " handlers") << (logging ? " logged" : ""));
                uint32_t linear = (((uint32_t)c.seg << 4) + c.off) & (SIM_MEM_SIZE - 1);
                uint32_t block = linear >> SIM_BLOCK_SHIFT;
                uint32_t in_block = linear & (SIM_BLOCK_SIZE - 1);
                simbus_reset();
                Seen seen = {};
                simbus_claim_mem(0, SIM_MEM_SIZE - 1, recording_read, recording_write, &seen);
                if (plain)
                    for (uint32_t b = 0; b < SIM_BLOCKS; b++)
                        simbus_set_direct(b << SIM_BLOCK_SHIFT, storage[b], storage[b]);
                if (logging) simbus_log_start(4);
                PlatFarWindow w = plat_far_open(c.seg);
                plat_far_poke(&w, c.off, 0x5E);
                uint8_t got = plat_far_peek(&w, c.off);
                plat_far_close(&w);
                simbus_log_stop();
                if (plain) {
                    EXPECT_EQ(got, 0x5E);
                    EXPECT_EQ(storage[block][in_block], 0x5E);
                    EXPECT_EQ(seen.count, 0);
                } else {
                    EXPECT_EQ(got, (uint8_t)(linear ^ (linear >> 8)));
                    ASSERT_EQ(seen.count, 2);
                    EXPECT_EQ(seen.addr[0], linear);
                    EXPECT_EQ(seen.addr[1], linear);
                }
                std::vector<SimCycle> want;
                if (logging) want = {{SIM_MEM_WRITE, linear, 0x5E}, {SIM_MEM_READ, linear, got}};
                EXPECT_EQ(simbus.log, want);
                EXPECT_EQ(simbus_block_writes(block), 1u);
                EXPECT_EQ(simbus_block_reads(block), 1u);
                EXPECT_EQ(simbus.cycles, 2u);
            }
        }
    }
}

// A window over plain storage: the bytes land there in order, no handler
// sees them, and the counters take them all when the window closes.
TEST(PlatformFar, PlainStorageIsCountedWhenTheWindowCloses) {
    static uint8_t storage[SIM_BLOCK_SIZE];
    simbus_reset();
    Seen seen = {};
    simbus_claim_mem(0xD0000, 0xD3FFF, recording_read, recording_write, &seen);
    simbus_set_direct(0xD0000, storage, storage);
    PlatFarWindow w = plat_far_open(0xD000);
    for (unsigned off = 0; off < SIM_BLOCK_SIZE; off++)
        plat_far_poke(&w, (uint16_t)off, (uint8_t)(off * 7));
    unsigned sum = 0;
    for (unsigned off = 0; off < 100; off++) sum += plat_far_peek(&w, (uint16_t)(off * 3));
    EXPECT_EQ(simbus.cycles, 0u) << "counted only at the close";
    plat_far_close(&w);
    unsigned want_sum = 0;
    for (unsigned off = 0; off < 100; off++) want_sum += (uint8_t)(off * 3 * 7);
    EXPECT_EQ(sum, want_sum);
    for (unsigned off = 0; off < SIM_BLOCK_SIZE; off++)
        ASSERT_EQ(storage[off], (uint8_t)(off * 7)) << off;
    EXPECT_EQ(seen.count, 0);
    EXPECT_EQ(simbus_seg_writes(0xD000), (uint64_t)SIM_BLOCK_SIZE);
    EXPECT_EQ(simbus_seg_reads(0xD000), 100u);
    EXPECT_EQ(simbus.cycles, SIM_BLOCK_SIZE + 100u);
}

// Read-only storage (a ROM): reads come from it, writes reach the handler.
TEST(PlatformFar, StorageForOneDirectionOnlyServesThatDirection) {
    static uint8_t rom[SIM_BLOCK_SIZE];
    rom[0x10] = 0xC3;
    simbus_reset();
    Seen seen = {};
    simbus_claim_mem(0xF0000, 0xF3FFF, recording_read, recording_write, &seen);
    simbus_set_direct(0xF0000, rom, nullptr);
    PlatFarWindow w = plat_far_open(0xF000);
    EXPECT_EQ(plat_far_peek(&w, 0x10), 0xC3);
    plat_far_poke(&w, 0x10, 0x00);
    plat_far_close(&w);
    EXPECT_EQ(rom[0x10], 0xC3);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.addr[0], 0xF0010u);
    EXPECT_EQ(simbus_seg_reads(0xF000), 1u);
    EXPECT_EQ(simbus_seg_writes(0xF000), 1u);
}

// A window takes the storage of the moment it opens: one per page, as the
// card swaps the frame's storage on every page select and clears it to see
// the cycles.
TEST(PlatformFar, EachWindowFollowsTheStorageSetBeforeIt) {
    static uint8_t first[SIM_BLOCK_SIZE], second[SIM_BLOCK_SIZE];
    simbus_reset();
    Seen seen = {};
    simbus_claim_mem(0xD0000, 0xD3FFF, recording_read, recording_write, &seen);
    uint8_t* storages[] = {first, second, nullptr};
    uint8_t value = 0x11;
    for (uint8_t* storage : storages) {
        simbus_set_direct(0xD0000, storage, storage);
        PlatFarWindow w = plat_far_open(0xD000);
        plat_far_poke(&w, 0x100, value);
        plat_far_close(&w);
        value = (uint8_t)(value + 0x11);
    }
    EXPECT_EQ(first[0x100], 0x11);
    EXPECT_EQ(second[0x100], 0x22);
    ASSERT_EQ(seen.count, 1);
    EXPECT_EQ(seen.addr[0], 0xD0100u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 3u);
}

// A cycle inside a window that changes the storage under it (what a page
// select would do) breaks the window's rule: the close says so.
TEST(PlatformFar, StorageChangedInsideTheWindowIsAnError) {
    static uint8_t first[SIM_BLOCK_SIZE], second[SIM_BLOCK_SIZE];
    simbus_reset();
    simbus_set_direct(0xD0000, first, first);
    PlatFarWindow w = plat_far_open(0xD000);
    plat_far_poke(&w, 0, 1);
    simbus_set_direct(0xD0000, second, second);
    EXPECT_THROW(plat_far_close(&w), SimError);
}

}  // namespace
