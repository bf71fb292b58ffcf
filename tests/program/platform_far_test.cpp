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

// A page of bytes behind a handler: the runs' reads come from it.
uint8_t page_bytes[SIM_BLOCK_SIZE];

uint8_t page_read(void*, uint32_t addr) { return page_bytes[addr & (SIM_BLOCK_SIZE - 1)]; }

void page_write(void*, uint32_t addr, uint8_t value) {
    page_bytes[addr & (SIM_BLOCK_SIZE - 1)] = value;
}

// The bus cycles of `run` in a window over D000h with a handler behind it.
template <typename Run>
std::vector<SimCycle> cycles_of(Run run) {
    simbus_reset();
    simbus_claim_mem(0xD0000, 0xD3FFF, page_read, page_write, nullptr);
    simbus_log_start(SIM_BLOCK_SIZE * 2);
    PlatFarWindow w = plat_far_open(0xD000);
    run(&w);
    plat_far_close(&w);
    simbus_log_stop();
    return simbus.log;
}

std::vector<SimCycle> cycles(SimCycleKind kind, unsigned from, unsigned to,
                             uint8_t (*byte)(unsigned off)) {
    std::vector<SimCycle> want;
    for (unsigned off = from; off < to; off++) want.push_back({kind, 0xD0000 + off, byte(off)});
    return want;
}

// The runs of a window make the cycles of the plain loops: one per byte,
// ascending, and a scan loads nothing after the first byte that is not
// the one expected.
TEST(PlatformFar, RunsAreTheCyclesOfThePlainLoops) {
    EXPECT_EQ(cycles_of([](PlatFarWindow* w) { plat_far_fill(w, 5, 3, 0xA5); }),
              cycles(SIM_MEM_WRITE, 5, 8, [](unsigned) { return (uint8_t)0xA5; }));
    EXPECT_EQ(cycles_of([](PlatFarWindow* w) { plat_far_fill_xor(w, 0x300, 0x5C); }),
              cycles(SIM_MEM_WRITE, 0x300, 0x400,
                     [](unsigned off) { return (uint8_t)((uint8_t)off ^ 0x5C); }));

    struct Scan {
        uint16_t off, end, wrong;  // wrong: the offset of a wrong byte, or 0xFFFF
        int xor_fill;
    } scans[] = {
        {0, 0x4000, 0xFFFF, 0},    {0, 0x4000, 0, 0},        {3, 40, 17, 0},
        {17, 40, 17, 0},           {18, 40, 17, 0},          {0x3FF0, 0x4000, 0x3FFF, 0},
        {0x200, 0x300, 0xFFFF, 1}, {0x201, 0x300, 0x2FF, 1}, {0x203, 0x210, 0x204, 1},
    };
    for (const Scan& c : scans) {
        SCOPED_TRACE(testing::Message() << c.off << "-" << c.end << " wrong " << c.wrong
                                        << (c.xor_fill ? " xor" : ""));
        const uint8_t key = 0x3A, want = 0x96;
        for (unsigned off = 0; off < SIM_BLOCK_SIZE; off++)
            page_bytes[off] = c.xor_fill ? (uint8_t)((uint8_t)off ^ key) : want;
        if (c.wrong != 0xFFFF) page_bytes[c.wrong] ^= 0x10;
        uint8_t got = 0;
        uint16_t at = 0;
        std::vector<SimCycle> seen = cycles_of([&](PlatFarWindow* w) {
            at = c.xor_fill ? plat_far_scan_xor(w, c.off, c.end, key, &got)
                            : plat_far_scan(w, c.off, c.end, want, &got);
        });
        bool found = c.wrong != 0xFFFF && c.wrong >= c.off && c.wrong < c.end;
        uint16_t stop = found ? c.wrong : c.end;
        EXPECT_EQ(at, stop);
        if (found) {
            EXPECT_EQ(got, page_bytes[c.wrong]);
        }
        EXPECT_EQ(seen, cycles(SIM_MEM_READ, c.off, found ? stop + 1u : c.end,
                               [](unsigned off) { return page_bytes[off]; }));
    }
}

}  // namespace
