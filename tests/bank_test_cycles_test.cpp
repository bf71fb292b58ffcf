// The bank tests on the bus: each page is selected, then written one byte
// per offset in ascending order, and after all 32 pages each page is
// selected again and read one byte per offset in ascending order.
#include <gtest/gtest.h>

#include <vector>

#include "bench_harness.h"
#include "card/card.h"
#include "memtest/bank_tests.h"
#include "simpc/bus.h"

namespace {

enum : uint32_t { PAGE_PORT = 0x268, FRAME = 0xD0000, FRAME_BYTES = 16384 };

// Only the cycles of the page register and the page frame: the progress
// panel's video memory cycles come in between and are another test's.
std::vector<SimCycle> frame_cycles() {
    std::vector<SimCycle> kept;
    for (const SimCycle& c : simbus.log) {
        bool page_select = c.kind == SIM_PORT_WRITE && c.addr == PAGE_PORT;
        bool frame = (c.kind == SIM_MEM_READ || c.kind == SIM_MEM_WRITE) && c.addr >= FRAME &&
                     c.addr < FRAME + FRAME_BYTES;
        if (page_select || frame) kept.push_back(c);
    }
    return kept;
}

// The pass as the hardware must see it; `byte(page, off)` is what belongs
// at offset `off` of absolute page `page`.
template <typename Byte>
std::vector<SimCycle> expected_pass(int bank, Byte byte) {
    std::vector<SimCycle> cycles;
    for (SimCycleKind kind : {SIM_MEM_WRITE, SIM_MEM_READ}) {
        for (uint32_t page = bank * 32u; page < bank * 32u + 32; page++) {
            cycles.push_back({SIM_PORT_WRITE, PAGE_PORT, (uint8_t)page});
            for (uint32_t off = 0; off < FRAME_BYTES; off++)
                cycles.push_back({kind, FRAME + off, byte(page, off)});
        }
    }
    return cycles;
}

void expect_same_cycles(const std::vector<SimCycle>& got, const std::vector<SimCycle>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++) {
        if (got[i] == want[i]) continue;
        ADD_FAILURE() << "cycle " << i << ": kind " << (int)got[i].kind << " at " << std::hex
                      << got[i].addr << " value " << (int)got[i].value << ", wanted kind "
                      << (int)want[i].kind << " at " << want[i].addr << " value "
                      << (int)want[i].value;
        return;
    }
}

struct BankTestCycles : testing::Test {
    void SetUp() override {
        setup_bench({});
        ASSERT_TRUE(card_identify(PAGE_PORT));
        card_info.frame_seg = card_find_frame();
        ASSERT_EQ(card_info.frame_seg, 0xD000);
        simbus_log_start(4u << 20);
    }
    void TearDown() override { simbus_log_stop(); }
};

TEST_F(BankTestCycles, FillPatternWritesThenReadsEveryByteOnceInOrder) {
    EXPECT_EQ(test_pattern_bank(1, 0x55, 1, 1), 0);
    expect_same_cycles(frame_cycles(),
                       expected_pass(1, [](uint32_t, uint32_t) -> uint8_t { return 0x55; }));
}

TEST_F(BankTestCycles, AddressXorDataWritesThenReadsEveryByteOnceInOrder) {
    EXPECT_EQ(test_addr_data_bank(2, 1, 1), 0);
    // The byte is the offset's low byte XOR its high byte XOR the page number.
    expect_same_cycles(frame_cycles(), expected_pass(2, [](uint32_t page, uint32_t off) {
                           return (uint8_t)((off & 0xFF) ^ (off >> 8) ^ page);
                       }));
}

}  // namespace
