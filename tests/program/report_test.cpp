// The text fault report: identity line, one block per recorded bank, the
// diagnosis rows, the stuck-bit listing and the closing note.
#include "report/report.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "card/card.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"

namespace {

const char CLOSING_NOTE[] =
    "Note: all banks share A/D/OE/WE; only CE is per-bank.\n"
    "A whole-bank failure points to that chip / its CE / solder /\n"
    "power - not slow RAM. Swap a suspect chip into a known-good\n"
    "bank: if the fault follows the chip it is the chip, if it\n"
    "stays at the position it is the board at that bank.\n";

std::string hex2(unsigned v) {
    char text[4];
    snprintf(text, sizeof text, "%02X", v & 0xFFu);
    return text;
}

class Report : public ::testing::Test {
   protected:
    void SetUp() override {
        std::memset(&card_info, 0, sizeof card_info);
        card_info.io_base = 0x268;
        card_info.hw_version = 0x11;
        card_info.build_id = 0x08;
        card_info.frame_seg = 0xD000;  // with the switches that say so
        card_info.dip_low = 0x01;
        card_info.dip_high = 0x02;
        evidence_reset();
        std::memset(bank_faults, 0, sizeof bank_faults);
        std::memset(bank_errors, 0, sizeof bank_errors);
    }
    // A record of wrong bytes at more than one address.
    static void record(int bank, uint16_t page, uint16_t off, uint8_t wrote, uint8_t read,
                       uint8_t and_acc, uint8_t or_acc, uint8_t bad, int32_t errors) {
        bank_faults[bank] = BankFault{1, page, off, wrote, read, and_acc, or_acc, bad, 0, 0, 1};
        bank_errors[bank] = errors;
    }
    static std::string print() {
        testing::internal::CaptureStdout();
        report_print();
        return testing::internal::GetCapturedStdout();
    }
    static std::string stuck(uint8_t and_mask, uint8_t or_mask) {
        testing::internal::CaptureStdout();
        report_stuck_bits(and_mask, or_mask);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Report, WithoutARecordOnlyHeadingAndIdentity) {
    bank_errors[3] = 12;  // a total without a record is not reported
    chip_state[3] = CHIP_FAILED;
    EXPECT_EQ(print(),
              "BANKTEST - detailed fault report\n"
              "Card 0x268   HW v1.1   FW v0.8\n"
              "\n");
}

TEST_F(Report, VersionNibblesPrintAsDecimalNumbers) {
    const struct {
        uint16_t base;
        uint8_t hw, build;
        const char* line;
    } cases[] = {
        {0x268, 0x11, 0x08, "Card 0x268   HW v1.1   FW v0.8\n"},
        {0x258, 0x11, 0x1A, "Card 0x258   HW v1.1   FW v1.10\n"},
        {0x208, 0xF0, 0xFF, "Card 0x208   HW v15.0   FW v15.15\n"},
        {0xA, 0x00, 0x9C, "Card 0xA   HW v0.0   FW v9.12\n"},
    };
    for (const auto& c : cases) {
        card_info.io_base = c.base;
        card_info.dip_low = c.base == 0x258 ? 0x08 : c.base == 0x208 ? 0x02 : 0x01;
        card_info.hw_version = c.hw;
        card_info.build_id = c.build;
        EXPECT_EQ(print(), std::string("BANKTEST - detailed fault report\n") + c.line + "\n");
    }
}

TEST_F(Report, FloatingBankBlockInFull) {
    record(2, 64, 0x0000, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 2095104);
    EXPECT_EQ(print(), std::string("BANKTEST - detailed fault report\n"
                                   "Card 0x268   HW v1.1   FW v0.8\n"
                                   "\n"
                                   "Bank 2  U4  1.5M : 2095104 errors\n"
                                   "  first: page 64  off 0x0000  wrote 0x00  read 0xFF   "
                                   "(AND=0xFF OR=0xFF bad=0xFF)\n"
                                   "  -> reads always 0xFF: bank not driven, bus floats high.\n"
                                   "     Check CE line, chip solder joints, VCC/decoupling.\n"
                                   "\n") +
                           CLOSING_NOTE);
}

TEST_F(Report, BlocksInBankOrderAndOnlyForRecords) {
    record(7, 255, 0x3FFF, 0xAA, 0x2A, 0x00, 0x7F, 0x80, 5);
    record(0, 31, 0x0123, 0x00, 0x00, 0x00, 0x00, 0x02, 1);
    bank_errors[4] = 99;  // no record: not printed
    chip_state[5] = CHIP_PASSED;
    EXPECT_EQ(print(), std::string("BANKTEST - detailed fault report\n"
                                   "Card 0x268   HW v1.1   FW v0.8\n"
                                   "\n"
                                   "Bank 0  U2  0.5M : 1 errors\n"
                                   "  first: page 31  off 0x0123  wrote 0x00  read 0x00   "
                                   "(AND=0x00 OR=0x00 bad=0x02)\n"
                                   "  -> reads always 0x00: bus held low / dead bank.\n"
                                   "     Check CE/OE/WE, chip solder, power at this position.\n"
                                   "\n"
                                   "Bank 7  U9  4.0M : 5 errors\n"
                                   "  first: page 255  off 0x3FFF  wrote 0xAA  read 0x2A   "
                                   "(AND=0x00 OR=0x7F bad=0x80)\n"
                                   "  -> data bit(s) stuck: D7=stuck-low\n"
                                   "     Check those data pins / traces / solder on this chip.\n"
                                   "\n") +
                           CLOSING_NOTE);
}

TEST_F(Report, DiagnosisRowsByMasks) {
    const struct {
        uint8_t and_acc, or_acc;
        const char* lines;
    } cases[] = {
        {0xFF, 0xFF,
         "  -> reads always 0xFF: bank not driven, bus floats high.\n"
         "     Check CE line, chip solder joints, VCC/decoupling.\n"},
        {0x00, 0x00,
         "  -> reads always 0x00: bus held low / dead bank.\n"
         "     Check CE/OE/WE, chip solder, power at this position.\n"},
        {0x00, 0xFF,
         "  -> mismatches vary, no stuck bit: likely an address line\n"
         "     or marginal contact. Check address pins, reseat chip.\n"},
        {0x80, 0xFF,
         "  -> data bit(s) stuck: D7=stuck-high\n"
         "     Check those data pins / traces / solder on this chip.\n"},
        {0x00, 0xFE,
         "  -> data bit(s) stuck: D0=stuck-low\n"
         "     Check those data pins / traces / solder on this chip.\n"},
        {0x7F, 0x7F,
         "  -> data bit(s) stuck: D7=stuck-low D6=stuck-high D5=stuck-high D4=stuck-high "
         "D3=stuck-high D2=stuck-high D1=stuck-high D0=stuck-high\n"
         "     Check those data pins / traces / solder on this chip.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "AND " << (int)c.and_acc << " OR " << (int)c.or_acc);
        SetUp();
        record(1, 40, 0x0010, 0x55, 0x00, c.and_acc, c.or_acc, 0x55, 3);
        std::string want = std::string(
                               "BANKTEST - detailed fault report\n"
                               "Card 0x268   HW v1.1   FW v0.8\n"
                               "\n"
                               "Bank 1  U3  1.0M : 3 errors\n"
                               "  first: page 40  off 0x0010  wrote 0x55  read 0x00   ") +
                           "(AND=0x" + hex2(c.and_acc) + " OR=0x" + hex2(c.or_acc) +
                           " bad=0x55)\n" + c.lines + "\n" + CLOSING_NOTE;
        EXPECT_EQ(print(), want);
    }
}

// Wrong bytes of the card-wide check take their own row whatever the masks
// say, and name the banks whose signatures were seen and their chips.
TEST_F(Report, CardWideCheckRowComesBeforeTheMaskRows) {
    const struct {
        int bank;
        uint8_t and_acc, or_acc, seen;
        const char* lines;
    } cases[] = {
        {0, 0xFF, 0xFF, 0x10,
         "  -> card-wide check: cells shared with bank(s) 4\n"
         "     Check page-register bits, CE decoder, CE of U2 U6.\n"},
        {5, 0x00, 0x00, 0x85,
         "  -> card-wide check: cells shared with bank(s) 0 2 7\n"
         "     Check page-register bits, CE decoder, CE of U7 U2 U4 U9.\n"},
        {3, 0x00, 0xFF, 0x00,
         "  -> card-wide check: signature bytes read back wrong\n"
         "     Check page-register bits, CE decoder, CE of U5.\n"},
        {7, 0x0F, 0x3F, 0x02,
         "  -> card-wide check: cells shared with bank(s) 1\n"
         "     Check page-register bits, CE decoder, CE of U9 U3.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bank " << c.bank << " seen " << (int)c.seen);
        SetUp();
        uint16_t page = (uint16_t)(c.bank * 32 + 4);
        record(c.bank, page, 0, 0x4E, 0x0E, c.and_acc, c.or_acc, 0x40, 2);
        bank_faults[c.bank].board_check = 1;
        bank_faults[c.bank].board_banks = c.seen;
        char head[160];
        snprintf(head, sizeof head,
                 "Bank %d  U%d  %d.%dM : 2 errors\n"
                 "  first: page %d  off 0x0000  wrote 0x4E  read 0x0E   "
                 "(AND=0x%s OR=0x%s bad=0x40)\n",
                 c.bank, c.bank + 2, (c.bank + 1) / 2, (c.bank + 1) % 2 * 5, page,
                 hex2(c.and_acc).c_str(), hex2(c.or_acc).c_str());
        EXPECT_EQ(print(), std::string("BANKTEST - detailed fault report\n"
                                       "Card 0x268   HW v1.1   FW v0.8\n"
                                       "\n") +
                               head + c.lines + "\n" + CLOSING_NOTE);
    }
}

TEST_F(Report, StuckBitListing) {
    const struct {
        uint8_t and_mask, or_mask;
        const char* text;
    } cases[] = {
        {0x54, 0x54,
         " D7=stuck-low D6=stuck-high D5=stuck-low D4=stuck-high D3=stuck-low D2=stuck-high "
         "D1=stuck-low D0=stuck-low\n"},
        {0x80, 0xFF, " D7=stuck-high\n"},
        {0x00, 0xFE, " D0=stuck-low\n"},
        {0x01, 0xFD, " D1=stuck-low D0=stuck-high\n"},
        {0x00, 0x7E, " D7=stuck-low D0=stuck-low\n"},
        {0x00, 0xFF, "\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(stuck(c.and_mask, c.or_mask), c.text);
}

}  // namespace
