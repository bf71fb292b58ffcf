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
#include "memtest/thorough.h"
#include "report/report_words.h"
#include "tests/fault_records.h"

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
        std::memset(&thorough, 0, sizeof thorough);
    }
    // A record of wrong bytes at more than one address.
    static void record(int bank, uint16_t page, uint16_t off, uint8_t wrote, uint8_t read,
                       uint8_t and_acc, uint8_t or_acc, uint8_t bad, int32_t errors) {
        bank_faults[bank] = fault_record_masks(page, off, wrote, read, and_acc, or_acc, bad);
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

// The thorough test's block of a bank the runs failed: where the runs'
// block names a chip, a line or a pin, the march's first wrong byte says
// nothing more of it and the block points there; where it names one bad
// cell, the block gives what the check found.
TEST_F(Report, AThoroughBlockDefersToTheRunsBlockThatNamedAPart) {
    const struct {
        const char* name;
        uint8_t and_acc, or_acc;
        int32_t errors;
        const char* row;
    } cases[] = {
        {"a chip that holds the bus", 0x00, 0x00, 2095104,
         "  -> the fault the runs found: see U3's block above.\n"},
        {"one bad cell", 0x00, 0xFF, 2,
         "  -> one bad cell: page 32  off 0x1234  bit(s) D3 wrong when written and read alone.\n"
         "     U3 failed the runs too: see its block above.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        record(1, 32, 0x1234, 0x00, 0x08, c.and_acc, c.or_acc, 0x08, c.errors);
        chip_state[0] = CHIP_PASSED;
        chip_state[1] = CHIP_FAILED;
        thorough.finished = 1;
        thorough.banks = 0x03;
        thorough.failed_before = 0x02;
        thorough.pause_seconds = 1;
        ThoroughFinding& f = thorough.found[1];
        f.valid = 1;
        f.errors = 10;
        f.page = 32;
        f.offset = 0x1234;
        f.expected = 0x00;
        f.read = 0x08;
        f.bad_bits = 0x08;
        f.element = 1;
        f.kind = THOROUGH_BAD_CELL;
        f.bits = 0x08;
        std::string out = print();
        std::string block = std::string(
                                "Thorough  Bank 1  U3  1.0M : 10 errors\n"
                                "  first: page 32  off 0x1234  expected 0x00  read 0x08   in "
                                "up(r00,w,r,wFF)  (bad=0x08)\n") +
                            c.row + "\n";
        EXPECT_NE(out.find(block), std::string::npos) << out;
    }
    std::memset(chip_state, 0, sizeof chip_state);  // as the other cases find it
}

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
        // Every line was wrong at some mismatch: the listing is the table's.
        record(1, 40, 0x0010, 0x55, 0x00, c.and_acc, c.or_acc, 0xFF, 3);
        std::string want = std::string(
                               "BANKTEST - detailed fault report\n"
                               "Card 0x268   HW v1.1   FW v0.8\n"
                               "\n"
                               "Bank 1  U3  1.0M : 3 errors\n"
                               "  first: page 40  off 0x0010  wrote 0x55  read 0x00   ") +
                           "(AND=0x" + hex2(c.and_acc) + " OR=0x" + hex2(c.or_acc) +
                           " bad=0xFF)\n" + c.lines + "\n" + CLOSING_NOTE;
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
        bank_faults[c.bank].seen_banks = c.seen;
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

// What the evidence of all banks makes of a card: the card-level lines
// between the identity line and the first bank block, and the bank rows
// that take the fault table's place where its row would mislead.
struct EvidenceCase {
    const char* name;
    void (*setup)();
    const char* card;  // the card-level lines, "" for none
    const char* row;   // the diagnosis lines of the first bank block
};

// The bytes the data-line probe of `bank` reads back when each byte it
// writes comes back as `through(byte)`, classified as the probe does.
void probe_reads(int bank, uint8_t (*through)(uint8_t), uint8_t seen) {
    for (int i = 0; i < DATA_PROBES; i++)
        bank_evidence[bank].probe_reads[i] = through(evidence_probe_byte(i));
    bank_evidence[bank].data_seen = seen;
}

uint8_t right(uint8_t v) { return v; }
uint8_t d1_high(uint8_t v) { return v | 0x02; }
uint8_t d4_high(uint8_t v) { return v | 0x10; }
uint8_t d0_d1_and(uint8_t v) { return (v & 0x03) == 0x03 ? v : v & 0xFC; }
uint8_t d0_d7_inverted(uint8_t v) { return v ^ 0x81; }

// Banks 0-3 installed and failed, each with a record of many wrong bytes
// in its first pass and data lines that read back right.
void four_failed_banks() {
    for (int b = 0; b < 8; b++) chip_state[b] = b < 4 ? CHIP_FAILED : CHIP_EMPTY;
    for (int b = 0; b < 4; b++) {
        bank_faults[b] = fault_record_masks((uint16_t)(b * 32), 0, 0x00, 0x02, 0x02, 0xFF, 0x02);
        bank_errors[b] = 100;
        bank_evidence[b].pass[0].count = 100;
        probe_reads(b, right, DATA_RIGHT);
    }
}

void stuck_line_on_every_bank() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) probe_reads(b, d1_high, DATA_WRONG);
}

void bridge_on_every_bank() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) probe_reads(b, d0_d1_and, DATA_WRONG);
}

void stuck_line_on_one_chip() {
    four_failed_banks();
    for (int b : {0, 1, 3}) bank_faults[b].valid = 0;
    bank_faults[2].and_acc = 0x00;  // the table would list D0 stuck low too
    bank_faults[2].or_acc = 0xEE;
    bank_faults[2].bad_acc = 0x11;
    probe_reads(2, d4_high, DATA_WRONG);
}

void stuck_line_the_table_names_right() {
    stuck_line_on_one_chip();
    bank_faults[2].and_acc = 0x10;
    bank_faults[2].or_acc = 0xFF;
}

void page_bit_on_every_bank() {
    four_failed_banks();
    for (int b = 0; b < 4; b++)
        bank_evidence[b].alias_lines = bank_evidence[b].walk_lines = 1u << 14;
}

void address_line_of_one_chip() {
    four_failed_banks();
    for (int b : {0, 1, 3}) bank_faults[b].valid = 0;
    bank_evidence[2].alias_lines = bank_evidence[2].walk_lines = 1u << 8;
}

void address_pair_of_one_chip() {
    address_line_of_one_chip();
    bank_evidence[2].alias_lines = bank_evidence[2].walk_lines = 1u << 0 | 1u << 8;
}

// Banks failed by the card-wide check only, having read `alone` banks'
// signatures by themselves and `met` banks' ANDed with their own; the walk
// after the test read the same alone, as it does when the fault stays.
void checked(int bank, uint8_t met, uint8_t alone) {
    BankFault& f = bank_faults[bank];
    f = fault_record_masks((uint16_t)(bank * 32), 0, 0x0F, 0x0E, 0x00, 0x1F, 0x2F);
    f.board_check = 1;
    f.seen_banks = met;
    bank_errors[bank] = 6;
    bank_evidence[bank].alone_banks = alone;
    bank_evidence[bank].walk_banks = alone;
}

void ce_always_active() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) bank_faults[b].valid = 0;
    checked(0, 0x08, 0);
    checked(1, 0x09, 0);
    checked(2, 0x09, 0x09);
    checked(3, 0x01, 0);
}

void ces_shorted() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) bank_faults[b].valid = 0;
    checked(1, 0x04, 0x04);
    checked(2, 0x02, 0x02);
}

void bank_bit_stuck() {
    for (int b = 0; b < 8; b++) chip_state[b] = b < 4 ? CHIP_FAILED : CHIP_EMPTY;
    for (int b = 4; b < 8; b++) {  // the absent positions read empty
        bank_evidence[b].absent_seen = ABSENT_EMPTY;
        bank_evidence[b].absent_byte = 0xFF;
    }
    checked(0, 0x04, 0x04);
    checked(2, 0x01, 0x01);
    checked(1, 0x08, 0x08);
    checked(3, 0x02, 0x02);
}

void hidden_chip() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) bank_faults[b].valid = 0;
    chip_state[5] = CHIP_FAILED;
    bank_evidence[5].hidden = 1;
    bank_errors[5] = 1;
}

void switches_swapped() {
    four_failed_banks();
    for (int b = 0; b < 4; b++) bank_faults[b].valid = 0;
    card_info.dip_low = 0x02;
    card_info.dip_high = 0x01;
}

void one_bad_cell() {
    four_failed_banks();
    for (int b : {0, 2, 3}) bank_faults[b].valid = 0;
    bank_faults[1] = fault_record(33, 0x0123, 0x55, 0x54);
}

void unclear_data_lines() {
    stuck_line_on_every_bank();
    for (int b = 0; b < 4; b++) probe_reads(b, d0_d7_inverted, DATA_WRONG);
}

const EvidenceCase EVIDENCE_CASES[] = {
    {"a data line stuck on every bank", stuck_line_on_every_bank,
     "Card: D1 stuck high on every bank: the shared data bus, not a chip.\n"
     "      Check it from the edge connector through the CPLD to the chips.\n",
     "  -> the shared lines of the card line above, not this chip.\n"},
    {"two data lines bridged on every bank", bridge_on_every_bank,
     "Card: D0 and D1 bridged (AND) on every bank: the shared data bus, not a chip.\n"
     "      Check it from the edge connector through the CPLD to the chips.\n",
     "  -> the shared lines of the card line above, not this chip.\n"},
    {"one chip's data pin, which the table row names with a healthy line", stuck_line_on_one_chip,
     "",
     "  -> D4 stuck high on U4 only.\n"
     "     Check those data pins / traces / solder on U4.\n"},
    {"one chip's data pin, which the table row names right", stuck_line_the_table_names_right, "",
     "  -> data bit(s) stuck: D4=stuck-high\n"
     "     Check those data pins / traces / solder on this chip.\n"},
    {"a page-register bit aliased on every bank", page_bit_on_every_bank,
     "Card: page-register bit 0 stuck (A14 of every chip).\n"
     "      Check the page register's outputs (CPLD) to the chips.\n",
     "  -> the shared lines of the card line above, not this chip.\n"},
    {"one chip's address line", address_line_of_one_chip, "",
     "  -> A8 stuck or open on U4 only.\n"
     "     Check those address pins / traces / solder on U4, reseat it.\n"},
    {"two of one chip's address lines", address_pair_of_one_chip, "",
     "  -> A0 and A8 bridged on U4 only.\n"
     "     Check those address pins / traces / solder on U4, reseat it.\n"},
    {"a CE always active", ce_always_active,
     "Card: CE of U4 always active: U4 took the other banks' bytes.\n"
     "      Check the CE decoder output and trace to U4.\n",
     "  -> cells shared with bank(s) 3: the card line above, not this chip.\n"},
    {"two CEs shorted", ces_shorted,
     "Card: CE of U3 and CE of U4 shorted.\n"
     "      Check the CE traces of U3 and U4.\n",
     "  -> cells shared with bank(s) 2: the card line above, not this chip.\n"},
    {"a bank-number bit stuck", bank_bit_stuck,
     "Card: page-register bit 6 stuck: banks that differ in it answer as one.\n"
     "      Check the page register's bit 6 (CPLD) and the CE decoder.\n",
     "  -> cells shared with bank(s) 2: the card line above, not this chip.\n"},
    {"a fitted chip the mask hides", hidden_chip,
     "Card: bank-mask bit 5 reads 0, but U7 is fitted: a byte written there held (1 error).\n"
     "      Check the bank-mask register's bit 5 in the CPLD.\n",
     ""},
    {"switches that disagree with the card", switches_swapped,
     "Card: DIP 1 (I/O 0x268) is off, but the card answers at 0x268 (1 error).\n"
     "      Check DIP 1 and its trace to the CPLD.\n"
     "Card: DIP 2 (I/O 0x208) is on, but the card answers at 0x268.\n"
     "      Check DIP 2 and its trace to the CPLD.\n"
     "Card: DIP 5 (0xE000) is on, but the frame answers at 0xD000.\n"
     "      Check DIP 5 and its trace to the CPLD.\n"
     "Card: DIP 6 (0xD000) is off, but the frame answers at 0xD000.\n"
     "      Check DIP 6 and its trace to the CPLD.\n",
     ""},
    {"one bad cell", one_bad_cell, "",
     "  -> one bad cell: page 33  off 0x0123  bit(s) D0.\n"
     "     The lines are good: replace U3.\n"},
    {"data lines wrong like no single stuck line or bridge", unclear_data_lines, "",
     "  -> data bit(s) stuck: D1=stuck-high\n"
     "     Check those data pins / traces / solder on this chip.\n"},
};

TEST_F(Report, EvidenceNamesThePart) {
    for (const EvidenceCase& c : EVIDENCE_CASES) {
        SCOPED_TRACE(c.name);
        SetUp();
        c.setup();
        std::string text = print();
        std::string head =
            "BANKTEST - detailed fault report\n"
            "Card 0x268   HW v1.1   FW v0.8\n"
            "\n";
        std::string card = *c.card ? std::string(c.card) + "\n" : "";
        EXPECT_EQ(text.substr(0, head.size() + card.size()), head + card) << text;
        if (!*c.row) continue;
        size_t block = text.find("Bank ");
        ASSERT_NE(block, std::string::npos) << text;
        size_t row = text.find('\n', text.find("  first:", block)) + 1;
        EXPECT_EQ(text.substr(row, strlen(c.row)), c.row) << text;
    }
}

// The table's stuck-bit row lists only the lines that were ever wrong: a
// few wrong bytes that all read alike do not name the healthy lines.
TEST_F(Report, StuckBitRowNamesOnlyLinesThatWereWrong) {
    record(1, 40, 0x0010, 0x00, 0x04, 0x04, 0x04, 0x04, 3);
    std::string text = print();
    EXPECT_NE(text.find("  -> data bit(s) stuck: D2=stuck-high\n"
                        "     Check those data pins / traces / solder on this chip.\n"),
              std::string::npos)
        << text;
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
