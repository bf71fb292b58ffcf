// The ISA bus: undecoded ports and memory float high, claims dispatch,
// every cycle is counted and the log keeps order and its limit, or hands
// each cycle to a sink.
#include "simpc/bus.h"

#include <gtest/gtest.h>

namespace {

struct Recorded {
    std::vector<SimCycle> seen;
};

uint8_t port_read(void* ctx, uint16_t port) {
    static_cast<Recorded*>(ctx)->seen.push_back({SIM_PORT_READ, port, 0});
    return (uint8_t)(port & 0xFF);
}
void port_write(void* ctx, uint16_t port, uint8_t v) {
    static_cast<Recorded*>(ctx)->seen.push_back({SIM_PORT_WRITE, port, v});
}
uint8_t mem_read(void* ctx, uint32_t addr) {
    static_cast<Recorded*>(ctx)->seen.push_back({SIM_MEM_READ, addr, 0});
    return 0x5A;
}
void mem_write(void* ctx, uint32_t addr, uint8_t v) {
    static_cast<Recorded*>(ctx)->seen.push_back({SIM_MEM_WRITE, addr, v});
}

TEST(Bus, NothingClaimedFloatsHighAndDropsWrites) {
    simbus_reset();
    EXPECT_EQ(simbus_port_read(0x300), 0xFF);
    simbus_mem_write(0xD0000, 0x12);
    EXPECT_EQ(simbus_mem_read(0xD0000), 0xFF);
    EXPECT_EQ(simbus.port_reads[0x300], 1u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 1u);
    EXPECT_EQ(simbus_seg_reads(0xD000), 1u);
    EXPECT_EQ(simbus.cycles, 3u);
}

TEST(Bus, ClaimsDispatchToTheirDeviceOnly) {
    simbus_reset();
    Recorded dev;
    simbus_claim_ports(0x268, 0x26F, port_read, port_write, &dev);
    simbus_claim_mem(0xE0000, 0xE3FFF, mem_read, mem_write, &dev);
    EXPECT_EQ(simbus_port_read(0x26D), 0x6D);
    EXPECT_EQ(simbus_port_read(0x270), 0xFF);  // one past the claim
    simbus_port_write(0x268, 7);
    EXPECT_EQ(simbus_mem_read(0xE3FFF), 0x5A);
    EXPECT_EQ(simbus_mem_read(0xE4000), 0xFF);
    simbus_mem_write(0xE0001, 9);
    std::vector<SimCycle> want = {{SIM_PORT_READ, 0x26D, 0},
                                  {SIM_PORT_WRITE, 0x268, 7},
                                  {SIM_MEM_READ, 0xE3FFF, 0},
                                  {SIM_MEM_WRITE, 0xE0001, 9}};
    EXPECT_EQ(dev.seen, want);
}

TEST(Bus, DirectStorageIsReadAndWrittenAndStillCounted) {
    simbus_reset();
    Recorded dev;
    static uint8_t storage[SIM_BLOCK_SIZE];
    simbus_claim_mem(0xD0000, 0xD3FFF, mem_read, mem_write, &dev);
    simbus_set_direct(0xD0000, storage, storage);
    simbus_mem_write(0xD0010, 0x77);
    EXPECT_EQ(storage[0x10], 0x77);
    EXPECT_EQ(simbus_mem_read(0xD0010), 0x77);
    EXPECT_TRUE(dev.seen.empty());
    EXPECT_EQ(simbus_seg_reads(0xD000), 1u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 1u);
}

TEST(Bus, AddressesWrapAtOneMegabyte) {
    simbus_reset();
    Recorded dev;
    simbus_claim_mem(0x00000, 0x03FFF, mem_read, mem_write, &dev);
    EXPECT_EQ(simbus_mem_read(0x100005), 0x5A);  // FFFF:0015 without A20
    ASSERT_EQ(dev.seen.size(), 1u);
    EXPECT_EQ(dev.seen[0].addr, 5u);
}

TEST(Bus, LogKeepsOrderValuesAndItsLimit) {
    simbus_reset();
    simbus_log_start(3);
    simbus_port_write(0x3CE, 0x08);
    simbus_port_read(0x3DA);
    simbus_mem_write(0xA0000, 0);
    simbus_mem_read(0xA0000);
    simbus_log_stop();
    simbus_mem_read(0xA0001);
    std::vector<SimCycle> want = {
        {SIM_PORT_WRITE, 0x3CE, 0x08}, {SIM_PORT_READ, 0x3DA, 0xFF}, {SIM_MEM_WRITE, 0xA0000, 0}};
    EXPECT_EQ(simbus.log, want);
    EXPECT_EQ(simbus.log_dropped, 1u);
}

// A sink sees every cycle the log would keep, direct storage's too, keeps
// none in the log, and sees nothing once the log stops.
TEST(Bus, LogIntoASinkSeesEveryCycleAndKeepsNone) {
    simbus_reset();
    static uint8_t storage[SIM_BLOCK_SIZE];
    storage[0x05] = 0x6B;
    Recorded dev;
    simbus_claim_mem(0xD0000, 0xD3FFF, mem_read, mem_write, &dev);
    simbus_set_direct(0xD0000, storage, storage);
    std::vector<SimCycle> sunk;
    simbus_log_to([](void* ctx,
                     const SimCycle& c) { static_cast<std::vector<SimCycle>*>(ctx)->push_back(c); },
                  &sunk);
    simbus_port_write(0x3CE, 0x08);
    simbus_mem_read(0xD0005);
    simbus_mem_write_run(0xD0010, 2, 0x33);
    simbus_log_stop();
    simbus_mem_read(0xD0006);
    std::vector<SimCycle> want = {{SIM_PORT_WRITE, 0x3CE, 0x08},
                                  {SIM_MEM_READ, 0xD0005, 0x6B},
                                  {SIM_MEM_WRITE, 0xD0010, 0x33},
                                  {SIM_MEM_WRITE, 0xD0011, 0x33}};
    EXPECT_EQ(sunk, want);
    EXPECT_TRUE(simbus.log.empty());
    EXPECT_EQ(simbus.log_dropped, 0u);
}

// Direct storage set before the log starts, or while it runs (the card does
// so on every page select), must not let a cycle past the log; once the log
// stops, the storage serves the cycles again.
TEST(Bus, DirectStorageCyclesAreLoggedWheneverTheStorageWasSet) {
    for (bool set_while_logging : {false, true}) {
        SCOPED_TRACE(set_while_logging ? "set while logging" : "set before the log");
        simbus_reset();
        Recorded dev;
        static uint8_t storage[SIM_BLOCK_SIZE];
        storage[0x21] = 0x3C;
        simbus_claim_mem(0xD0000, 0xD3FFF, mem_read, mem_write, &dev);
        if (!set_while_logging) simbus_set_direct(0xD0000, storage, storage);
        simbus_log_start(10);
        if (set_while_logging) simbus_set_direct(0xD0000, storage, storage);
        simbus_mem_write(0xD0020, 0x91);
        EXPECT_EQ(simbus_mem_read(0xD0021), 0x3C);
        simbus_log_stop();
        simbus_mem_write(0xD0022, 0x44);
        std::vector<SimCycle> want = {{SIM_MEM_WRITE, 0xD0020, 0x91},
                                      {SIM_MEM_READ, 0xD0021, 0x3C}};
        EXPECT_EQ(simbus.log, want);
        EXPECT_EQ(storage[0x20], 0x91);
        EXPECT_EQ(storage[0x22], 0x44);
        EXPECT_TRUE(dev.seen.empty());
        EXPECT_EQ(simbus_seg_writes(0xD000), 2u);
        EXPECT_EQ(simbus_seg_reads(0xD000), 1u);
    }
}

}  // namespace
