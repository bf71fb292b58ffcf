// The bus counters as the tests read them: every cycle counted once, in its
// block and in the total, whatever the address, the path (direct storage or
// a handler) and the order of the accesses.
#include <gtest/gtest.h>

#include "simpc/bus.h"

namespace {

uint8_t direct_storage[16384];
uint8_t fixed_read(void*, uint32_t) { return 0x77; }
void ignore_write(void*, uint32_t, uint8_t) {}

TEST(BusCounters, EveryMemoryCycleCountsOnceInItsBlockAndTheTotal) {
    simbus_reset();
    simbus_claim_mem(0xE0000, 0xE3FFF, fixed_read, ignore_write, nullptr);
    simbus_set_direct(0xD0000, direct_storage, direct_storage);
    // Odd and even addresses, in runs and alone, direct and through handlers.
    for (uint32_t off = 0; off < 7; off++) simbus_mem_write(0xD0000 + off, (uint8_t)off);
    for (uint32_t off = 3; off < 8; off++)
        EXPECT_EQ(simbus_mem_read(0xD0000 + off), off < 7 ? off : 0);
    simbus_mem_read(0xE0001);
    simbus_mem_write(0xE3FFF, 1);
    simbus_mem_write(0xE2000, 1);
    simbus_mem_read(0xA0003);  // nothing there
    simbus_port_write(0x268, 1);
    simbus_port_read(0x269);
    EXPECT_EQ(simbus_seg_writes(0xD000), 7u);
    EXPECT_EQ(simbus_seg_reads(0xD000), 5u);
    EXPECT_EQ(simbus_seg_reads(0xE000), 1u);
    EXPECT_EQ(simbus_seg_writes(0xE000), 2u);
    EXPECT_EQ(simbus_seg_reads(0xA000), 1u);
    EXPECT_EQ(simbus.cycles, 7u + 5 + 1 + 2 + 1 + 2);
    uint64_t before = simbus.cycles;
    EXPECT_EQ(simbus.cycles, before) << "reading the total is no cycle";
    simbus_reset();
    EXPECT_EQ(simbus.cycles, 0u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 0u);
}

TEST(BusCounters, AddressesWrapAtOneMegabyte) {
    simbus_reset();
    simbus_mem_write(0x100000 + 0xD0001, 5);
    EXPECT_EQ(simbus_seg_writes(0xD000), 1u);
    EXPECT_EQ(simbus.cycles, 1u);
}

}  // namespace
