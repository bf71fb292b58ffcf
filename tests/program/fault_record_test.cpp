// The per-bank fault record: the first mismatch in full, every mismatch in
// the AND, OR and bad-bit masks, one bank never touching another.
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "memtest/fault.h"

namespace {

class FaultRecord : public ::testing::Test {
   protected:
    void SetUp() override { std::memset(bank_faults, 0, sizeof bank_faults); }
};

void expect_record(const BankFault& f, unsigned page, unsigned offset, unsigned wrote,
                   unsigned read, unsigned and_acc, unsigned or_acc, unsigned bad) {
    EXPECT_EQ(f.valid, 1);
    EXPECT_EQ(f.first_page, page);
    EXPECT_EQ(f.first_offset, offset);
    EXPECT_EQ(f.first_wrote, wrote);
    EXPECT_EQ(f.first_read, read);
    EXPECT_EQ(f.and_acc, and_acc);
    EXPECT_EQ(f.or_acc, or_acc);
    EXPECT_EQ(f.bad_acc, bad);
}

TEST_F(FaultRecord, FirstMismatchIsRecordedInFull) {
    fault_note(1, 37, 0x0123, 0x55, 0x54);
    expect_record(bank_faults[1], 37, 0x0123, 0x55, 0x54, 0x54, 0x54, 0x01);
}

TEST_F(FaultRecord, SecondMismatchOnlyWidensTheMasks) {
    fault_note(1, 37, 0x0123, 0x55, 0x54);
    fault_note(1, 40, 0x3FFF, 0xAA, 0xAB);
    expect_record(bank_faults[1], 37, 0x0123, 0x55, 0x54, 0x00, 0xFF, 0x01);
}

TEST_F(FaultRecord, BadBitsGatherEveryWrongBit) {
    fault_note(3, 96, 0, 0x00, 0x01);
    fault_note(3, 97, 5, 0xFF, 0x7F);
    fault_note(3, 98, 6, 0x55, 0x5D);
    expect_record(bank_faults[3], 96, 0, 0x00, 0x01, 0x01 & 0x7F & 0x5D, 0x01 | 0x7F | 0x5D,
                  0x01 | 0x80 | 0x08);
}

TEST_F(FaultRecord, AlwaysFFOrAlways00KeepsBothMasksThere) {
    const uint8_t writes[] = {0x00, 0x55, 0xAA, 0x12, 0xFE};
    for (uint8_t w : writes) fault_note(2, 64, w, w, 0xFF);
    for (uint8_t w : writes) fault_note(5, 160, w, (uint8_t)(w | 1), 0x00);
    EXPECT_EQ(bank_faults[2].and_acc, 0xFF);
    EXPECT_EQ(bank_faults[2].or_acc, 0xFF);
    EXPECT_EQ(bank_faults[5].and_acc, 0x00);
    EXPECT_EQ(bank_faults[5].or_acc, 0x00);
}

TEST_F(FaultRecord, OtherBanksAreLeftAlone) {
    fault_note(7, 255, 0x3FFF, 0xAA, 0x00);
    for (int b = 0; b < 7; b++) EXPECT_EQ(bank_faults[b].valid, 0) << b;
    expect_record(bank_faults[7], 255, 0x3FFF, 0xAA, 0x00, 0x00, 0x00, 0xAA);
}

TEST_F(FaultRecord, ACleanedFlagStartsTheRecordAfresh) {
    fault_note(0, 3, 9, 0x00, 0xFF);
    fault_note(0, 4, 9, 0xFF, 0x00);
    bank_faults[0].valid = 0;  // what identification does
    fault_note(0, 12, 0x0200, 0xAA, 0xA8);
    expect_record(bank_faults[0], 12, 0x0200, 0xAA, 0xA8, 0xA8, 0xA8, 0x02);
}

// Widening by a run of bytes gathered one by one leaves what noting each of
// them would have left.
TEST_F(FaultRecord, WideningEqualsNotingEachByte) {
    const struct {
        const char* name;
        std::vector<std::pair<uint8_t, uint8_t>> later;  // wrote, read after the first
    } cases[] = {
        {"one byte", {{0xAA, 0xAB}}},
        {"bits both ways", {{0x00, 0x81}, {0xFF, 0x7E}, {0x55, 0x54}}},
        {"always FF", {{0x00, 0xFF}, {0x55, 0xFF}, {0xAA, 0xFF}}},
        {"always 00", {{0xFF, 0x00}, {0x12, 0x00}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::memset(bank_faults, 0, sizeof bank_faults);
        fault_note(4, 130, 0x0100, 0x55, 0x57);
        FaultGather run = FAULT_GATHER_NONE;
        for (const auto& b : c.later) {
            fault_note(6, 200, 0x0100, b.first, b.second);
            run = fault_gather(run, b.second, b.first);
        }
        fault_note(6, 199, 0x0100, 0x55, 0x57);  // bank 6 got its first fault later
        BankFault noted = bank_faults[6];
        bank_faults[6] = {};
        fault_note(6, 200, 0x0100, c.later[0].first, c.later[0].second);
        fault_widen(6, run, FAULT_PLACES_NONE);
        fault_widen(6, FAULT_GATHER_NONE, FAULT_PLACES_NONE);  // nothing gathered: nothing changes
        fault_note(6, 199, 0x0100, 0x55, 0x57);
        expect_record(bank_faults[6], noted.first_page, noted.first_offset, noted.first_wrote,
                      noted.first_read, noted.and_acc, noted.or_acc, noted.bad_acc);
        expect_record(bank_faults[4], 130, 0x0100, 0x55, 0x57, 0x57, 0x57, 0x02);
    }
}

}  // namespace
