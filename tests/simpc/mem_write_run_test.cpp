// Runs of writes of one byte (simbus_mem_write_run, plat_poke_run) against
// the same writes made one at a time: for every VGA register setting, run
// position and device kind, with the log on and off, the planes, latches,
// device state, counters and log come out the same.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "platform/platform.h"
#include "simpc/bus.h"
#include "simpc/vga.h"
#include "tests/vga_ports.h"

namespace {

// What a run can change, taken after it.
struct Outcome {
    std::vector<uint32_t> planes;
    uint32_t latches;
    std::vector<uint64_t> block_reads, block_writes;
    uint64_t cycles;
    std::vector<SimCycle> log;
    std::vector<uint8_t> storage;  // the plain storage or the handler's record
};

std::vector<uint8_t> g_storage(SIM_BLOCK_SIZE * 2);

Outcome take_outcome() {
    Outcome o;
    o.planes.assign(simvga.planes, simvga.planes + SIMVGA_PLANE_SIZE);
    o.latches = simvga.latches;
    o.block_reads.assign(simbus.block_reads, simbus.block_reads + SIM_BLOCKS);
    o.block_writes.assign(simbus.block_writes, simbus.block_writes + SIM_BLOCKS);
    o.cycles = simbus.cycles;
    o.log = simbus.log;
    o.storage = g_storage;
    return o;
}

void expect_same(const Outcome& run, const Outcome& bytes) {
    EXPECT_EQ(run.latches, bytes.latches);
    EXPECT_EQ(run.block_reads, bytes.block_reads);
    EXPECT_EQ(run.block_writes, bytes.block_writes);
    EXPECT_EQ(run.cycles, bytes.cycles);
    EXPECT_EQ(run.storage, bytes.storage);
    ASSERT_EQ(run.log.size(), bytes.log.size());
    // Whole comparisons first; element by element only to name a difference.
    if (run.log != bytes.log) {
        for (size_t i = 0; i < run.log.size(); i++)
            ASSERT_EQ(run.log[i], bytes.log[i]) << "cycle " << i;
    }
    if (run.planes != bytes.planes) {
        for (uint32_t o = 0; o < SIMVGA_PLANE_SIZE; o++)
            ASSERT_EQ(run.planes[o], bytes.planes[o]) << "plane offset " << std::hex << o;
    }
}

// Builds the machine of one case twice, makes the writes once as a run and
// once one at a time, and compares what each left.
void compare(const std::function<void()>& setup, const std::function<void()>& as_run,
             const std::function<void()>& one_by_one) {
    setup();
    as_run();
    Outcome run = take_outcome();
    setup();
    one_by_one();
    Outcome bytes = take_outcome();
    expect_same(run, bytes);
}

// The registers of a case, as a program writes them.
struct VgaSetting {
    const char* name;
    uint8_t misc, map_mask, memory_mode, mode, rotate_function, enable_set_reset, set_reset,
        bit_mask;
};

// The drawing's own setting with several masks and colours, then every
// other write mode, a function, part of the planes, odd/even, other windows.
const VgaSetting SETTINGS[] = {
    {"fill, all pixels", 0x05, 0x0F, 0x06, 0x00, 0x00, 0x0F, 0x0A, 0xFF},
    {"fill, some pixels", 0x05, 0x0F, 0x06, 0x00, 0x00, 0x0F, 0x05, 0x3C},
    {"fill, no pixel", 0x05, 0x0F, 0x06, 0x00, 0x00, 0x0F, 0x0F, 0x00},
    {"write mode 0, CPU byte rotated", 0x05, 0x0F, 0x06, 0x00, 0x03, 0x05, 0x0C, 0xF0},
    {"write mode 1", 0x05, 0x0F, 0x06, 0x01, 0x00, 0x0F, 0x03, 0xFF},
    {"write mode 2", 0x05, 0x0F, 0x06, 0x02, 0x00, 0x0F, 0x03, 0x81},
    {"write mode 3", 0x05, 0x0F, 0x06, 0x03, 0x02, 0x0F, 0x09, 0xE7},
    {"fill with XOR", 0x05, 0x0F, 0x06, 0x00, 0x18, 0x0F, 0x06, 0xFF},
    {"fill into two planes", 0x05, 0x05, 0x06, 0x00, 0x00, 0x0F, 0x0E, 0xFF},
    {"odd/even writes", 0x05, 0x0F, 0x02, 0x00, 0x00, 0x0F, 0x0B, 0xFF},
    {"fill, 128 KB window", 0x01, 0x0F, 0x06, 0x00, 0x00, 0x0F, 0x0D, 0xFF},
    {"fill, window at B8000h", 0x0D, 0x0F, 0x06, 0x00, 0x00, 0x0F, 0x07, 0xFF},
};

// Inside one block, across a block boundary, past the end of the 64 KB
// window (the 128 KB window wraps over the planes there), around B8000h,
// and the whole of the screen.
const struct Placement {
    uint32_t addr, count;
} PLACEMENTS[] = {
    {0xA0010, 40}, {0xA3FF0, 40}, {0xAFFF0, 40}, {0xB7FF0, 40}, {0xA0000, 38400}, {0xA1234, 1},
};

void vga_setup(const VgaSetting& s, bool logging) {
    simbus_reset();
    simvga_attach();
    uint32_t x = 0x12345678;
    for (uint32_t o = 0; o < SIMVGA_PLANE_SIZE; o++) {
        x = x * 1103515245u + 12345u;
        simvga.planes[o] = x;
    }
    gc_out(GC_MISC, s.misc);
    seq_out(SEQ_MAP_MASK, s.map_mask);
    seq_out(SEQ_MEMORY_MODE, s.memory_mode);
    gc_out(GC_MODE, s.mode);
    gc_out(GC_DATA_ROTATE, s.rotate_function);
    gc_out(GC_ENABLE_SET_RESET, s.enable_set_reset);
    gc_out(GC_SET_RESET, s.set_reset);
    gc_out(GC_BIT_MASK, s.bit_mask);
    simbus_mem_read(0xA2222);  // latches that differ from every byte the run meets
    simbus_mem_read(0xB9999);
    if (logging) simbus_log_start(100000);
}

TEST(MemWriteRun, VgaRunsLeaveWhatTheirBytesLeave) {
    for (const VgaSetting& s : SETTINGS)
        for (const Placement& p : PLACEMENTS)
            for (bool logging : {false, true}) {
                SCOPED_TRACE(testing::Message()
                             << s.name << std::hex << ", run at " << p.addr << " of " << p.count
                             << (logging ? ", logged" : ""));
                uint8_t cpu = 0xB4;
                compare([&] { vga_setup(s, logging); },
                        [&] { simbus_mem_write_run(p.addr, p.count, cpu); },
                        [&] {
                            for (uint32_t i = 0; i < p.count; i++)
                                simbus_mem_write(p.addr + i, cpu);
                        });
            }
}

// A device without a run handler sees each write, in order.
void record_write(void*, uint32_t addr, uint8_t value) {
    uint32_t at = addr & (SIM_BLOCK_SIZE * 2 - 1);
    g_storage[at] = (uint8_t)(g_storage[at] * 3 + value + 1);
}

uint8_t record_read(void*, uint32_t) { return 0; }

TEST(MemWriteRun, OtherDevicesAndPlainStorageGetEveryWrite) {
    for (bool plain : {false, true})
        for (bool logging : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << (plain ? "plain storage" : "handler") << (logging ? ", logged" : ""));
            auto setup = [&] {
                simbus_reset();
                simvga_attach();
                std::fill(g_storage.begin(), g_storage.end(), 0x11);
                simbus_claim_mem(0xD0000, 0xD7FFF, record_read, record_write, nullptr);
                if (plain) {
                    simbus_set_direct(0xD0000, g_storage.data(), g_storage.data());
                    simbus_set_direct(0xD4000, g_storage.data() + SIM_BLOCK_SIZE,
                                      g_storage.data() + SIM_BLOCK_SIZE);
                }
                if (logging) simbus_log_start(1000);
            };
            compare(
                setup, [] { simbus_mem_write_run(0xD3FF8, 20, 0x6D); },
                [] {
                    for (uint32_t i = 0; i < 20; i++) simbus_mem_write(0xD3FF8 + i, 0x6D);
                });
        }
}

// The platform's run keeps to its segment: past offset FFFFh it goes on at
// offset 0, as the DOS build's 16-bit offsets do, also across 1 MB.
TEST(MemWriteRun, PlatformRunWrapsWithinItsSegment) {
    const struct {
        uint16_t seg, off, count;
    } cases[] = {{0xA000, 0xFFF0, 0x20},
                 {0xA000, 0x0000, 0xFFFF},
                 {0xFFFF, 0xFFF8, 0x10},
                 {0xA800, 0x1000, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.seg << ":" << c.off << " x " << c.count);
        auto setup = [] {
            vga_setup(SETTINGS[0], true);
            std::fill(g_storage.begin(), g_storage.end(), 0);
        };
        compare(
            setup, [&] { plat_poke_run(c.seg, c.off, c.count, 0x3C); },
            [&] {
                for (uint16_t i = 0; i < c.count; i++)
                    plat_poke(c.seg, (uint16_t)(c.off + i), 0x3C);
            });
        ASSERT_EQ(simbus.log.size(), c.count);
        for (uint16_t i = 0; i < c.count; i++) {
            uint32_t want = (((uint32_t)c.seg << 4) + (uint16_t)(c.off + i)) & (SIM_MEM_SIZE - 1);
            if (simbus.log[i].addr != want) FAIL() << "cycle " << i << " at " << simbus.log[i].addr;
        }
    }
}

}  // namespace
