// The bank tests on the bus: each page is selected, then written one byte
// per offset in ascending order, and after all 32 pages each page is
// selected again and read one byte per offset in ascending order.
#include <gtest/gtest.h>

#include <vector>

#include "card/card.h"
#include "memtest/bank_tests.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "tests/program_pc.h"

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
        attach_program_pc(test_card());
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

// Without the log, a healthy page is written and read straight in the
// card's storage and a faulty one through the card's handlers: the counters
// take every byte of both alike, and the card holds what was written.
TEST(BankTestCounts, EveryPageByteIsCountedOnceWithoutTheLog) {
    const struct {
        const char* name;
        SimFault fault;  // on bank 2; SIM_FAULT_NONE: a healthy bank
        int32_t pattern_errors, addr_data_errors;
    } cases[] = {{"healthy", chip_fault(SIM_FAULT_NONE), 0, 0},
                 {"stuck-low:0x01", chip_stuck_low(0x01), 524288, 262144}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCardConfig card = test_card(0x05);
        card.faults[2] = c.fault;
        attach_program_pc(card);
        ASSERT_TRUE(card_identify(PAGE_PORT));
        card_info.frame_seg = card_find_frame();
        ASSERT_EQ(card_info.frame_seg, 0xD000);
        uint64_t reads = simbus_seg_reads(0xD000), writes = simbus_seg_writes(0xD000);
        uint64_t selects = simbus.port_writes[PAGE_PORT];
        EXPECT_EQ(test_pattern_bank(2, 0x55, 1, 1), c.pattern_errors);
        EXPECT_EQ(test_addr_data_bank(2, 1, 1), c.addr_data_errors);
        EXPECT_EQ(simbus_seg_writes(0xD000) - writes, 2u * 32 * FRAME_BYTES);
        EXPECT_EQ(simbus_seg_reads(0xD000) - reads, 2u * 32 * FRAME_BYTES);
        EXPECT_EQ(simbus.port_writes[PAGE_PORT] - selects, 2u * 64);
        for (uint32_t at : {0u, 0x1234u, 31 * FRAME_BYTES + 0x3FFF})
            EXPECT_EQ(simcard_peek_bank(2, at),
                      test_addr_data_byte((uint16_t)(64 + at / FRAME_BYTES),
                                          (uint16_t)(at % FRAME_BYTES)));
    }
}

}  // namespace
