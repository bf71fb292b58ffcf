// The evidence each pass of the bank tests leaves for the diagnosis: where
// its wrong bytes were (the offset bits they all shared, how many a page),
// which way their bits went, the run they came in and the first of them,
// on the simulated card with a fault that comes and goes.
#include <gtest/gtest.h>

#include <cstring>

#include "card/card.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "tests/program_pc.h"

namespace {

// The page-register writes of a healthy run of `banks` fitted banks: five
// for the frame test, then each run five passes of 64 pages a bank and the
// card-wide check, 24 a bank. The first write of `pass` of the `nth` bank.
uint32_t window_pass_start(int banks, int run, int nth, int pass) {
    return 5 + (uint32_t)(run - 1) * 344 * banks + 320 * nth + 64 * pass + 1;
}

// Runs the whole test of banks 0 and 1 with `fault` on bank 1.
void run_banks_0_and_1(const SimFault& fault, int16_t runs) {
    SimCardConfig card = test_card(0x03);
    card.faults[1] = fault;
    attach_program_pc(card);
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = card_find_frame();
    ASSERT_EQ(card_info.frame_seg, 0xD000);
    ASSERT_GT(test_run_all(runs), 0);
}

SimFault in_window(SimFault f, uint32_t from, uint32_t to) {
    f.at_pages = from;
    f.until_pages = to;
    return f;
}

SimFault chip_address_high(uint8_t line) {
    SimFault f = chip_fault(SIM_FAULT_ADDR_HIGH);
    f.line = line;
    return f;
}

TEST(PassEvidence, AnAddressLineWhileAPassWritesLeavesHalfOfEachPageAndItsOffsetBit) {
    // A9 stuck high while the 0x55 pass of run 2 writes bank 1: the cells
    // whose offset has A9 clear keep the 0xFF pass's byte.
    uint32_t from = window_pass_start(2, 2, 1, 2);
    run_banks_0_and_1(in_window(chip_address_high(9), from, from + 31), 2);
    const BankEvidence& e = bank_evidence[1];
    EXPECT_EQ(e.run, 2);
    for (int p = 0; p < EVIDENCE_PASSES; p++)
        if (p != 2) {
            EXPECT_EQ(e.pass[p].count, 0) << p;
        }
    const PassEvidence& w = e.pass[2];
    EXPECT_EQ(w.run, 2);
    EXPECT_EQ(w.pages, 0xFFFFFFFFu);
    EXPECT_EQ(w.count, 32 * 8192);
    EXPECT_EQ(w.fewest_in_page, 8192);
    EXPECT_EQ(w.most_in_page, 8192);
    // A9 clear in every wrong byte, every other offset bit both ways.
    EXPECT_EQ(w.offsets_or, 0x3FFF & ~0x0200);
    EXPECT_EQ(w.offsets_and, 0);
    EXPECT_EQ(w.and_read, 0xFF);
    EXPECT_EQ(w.or_read, 0xFF);
    EXPECT_EQ(w.first_page, 0);
    EXPECT_EQ(w.first_offset, 0);
    EXPECT_EQ(w.first_wrote, 0x55);
    EXPECT_EQ(w.first_read, 0xFF);
}

TEST(PassEvidence, ADataLineWhileTheAddressDataPassReadsFailsOneBitOneWay) {
    // D2 of U3 stuck low while the address-XOR-data pass of run 1 reads
    // pages 3 to 6: the bytes written with D2 set read it clear.
    uint32_t from = window_pass_start(2, 1, 1, 4) + 32 + 3;
    run_banks_0_and_1(in_window(chip_stuck_low(0x04), from, from + 3), 1);
    const PassEvidence& w = bank_evidence[1].pass[PASS_ADDR_DATA];
    EXPECT_EQ(w.run, 1);
    EXPECT_EQ(w.pages, 0x78u);
    EXPECT_EQ(w.count, 4 * 8192);
    EXPECT_EQ(w.fewest_in_page, 8192);
    EXPECT_EQ(w.most_in_page, 8192);
    EXPECT_EQ(w.and_xor, 0x04);
    EXPECT_EQ(w.or_xor, 0x04);
    EXPECT_EQ(w.or_read & 0x04, 0);
    // Which offsets: both ways in every bit.
    EXPECT_EQ(w.offsets_or, 0x3FFF);
    EXPECT_EQ(w.offsets_and, 0);
}

}  // namespace
