// One bank test at a time: what each test of a bad bank returns, the step
// counter, the pages of the last bank, the address-XOR-data bytes, and the
// progress line: when it is refreshed and what it says, read back through
// the font tap.
#include "memtest/bank_tests.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "card/card.h"
#include "gfx/vga.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/font_tap.h"
#include "tests/program_pc.h"

namespace {

// The machine with the card found and its frame located, as the program
// leaves it before the test.
void ready_card(const SimCardConfig& card) {
    attach_program_pc(card);
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = card_find_frame();
    ASSERT_EQ(card_info.frame_seg, 0xD000);
    gfx_get_font();
}

// Banks 0 and 1 fitted, `fault` on bank 1.
SimCardConfig with_bank1_fault(const SimFault& fault) {
    SimCardConfig card = test_card(0x03);
    card.faults[1] = fault;
    return card;
}

// The progress lines drawn, one string per refresh: the status line, then
// the two bar labels and their values.
std::vector<std::string> refreshes(const std::string& text) {
    std::vector<std::string> out;
    size_t at = text.find("Run ");
    while (at != std::string::npos) {
        size_t next = text.find("Run ", at + 1);
        out.push_back(text.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return out;
}

std::string expected_refresh(const char* status, int current, int total) {
    char line[160];
    snprintf(line, sizeof line, "%sCurrent%3d%%Total%3d%%", status, current, total);
    return line;
}

TEST(BankTests, AddressXorDataBytes) {
    EXPECT_EQ(test_addr_data_byte(0, 0x0000), 0x00);
    EXPECT_EQ(test_addr_data_byte(0, 0x0101), 0x00);
    EXPECT_EQ(test_addr_data_byte(37, 0x0123), 0x07);
    EXPECT_EQ(test_addr_data_byte(5, 0x3FFF), 0xC5);
    EXPECT_EQ(test_addr_data_byte(255, 0x00FF), 0x00);
    EXPECT_EQ(test_addr_data_byte(224, 0x3F00), 0xDF);
}

TEST(BankTests, ProgressEveryFourthPageWithItsShare) {
    ready_card(test_card(0x81));
    attach_font_tap();
    steps_total = 2 * 320 * 3;
    steps_done = 700;
    EXPECT_EQ(test_pattern_bank(7, 0x55, 2, 3), 0);
    EXPECT_EQ(steps_done, 764);
    const int CURRENT[16] = {6, 12, 18, 25, 31, 37, 43, 50, 56, 62, 68, 75, 81, 87, 93, 100};
    std::vector<std::string> want;
    for (int i = 0; i < 16; i++) {
        int step = 4 * (i + 1);
        const char* status = i < 8 ? "Run 2/3   Chip U9   Pattern 0x55   write"
                                   : "Run 2/3   Chip U9   Pattern 0x55   read";
        want.push_back(expected_refresh(status, CURRENT[i], (700 + step) * 100 / 1920));
    }
    EXPECT_EQ(refreshes(font_tap.text), want);
}

TEST(BankTests, AddressXorDataLabelsItsProgress) {
    ready_card(test_card(0x01));
    attach_font_tap();
    steps_total = 320;
    steps_done = 256;
    EXPECT_EQ(test_addr_data_bank(0, 1, 1), 0);
    std::vector<std::string> got = refreshes(font_tap.text);
    ASSERT_EQ(got.size(), 16u);
    EXPECT_EQ(got[0], expected_refresh("Run 1/1   Chip U2   Pattern addr^data   write", 6, 81));
    EXPECT_EQ(got[15], expected_refresh("Run 1/1   Chip U2   Pattern addr^data   read", 100, 100));
}

TEST(BankTests, LastBankUsesPages224To255) {
    ready_card(test_card(0x81));
    simbus_log_start(1u << 21);
    EXPECT_EQ(test_pattern_bank(7, 0xAA, 1, 1), 0);
    std::vector<int> pages;
    for (const SimCycle& c : simbus.log)
        if (c.kind == SIM_PORT_WRITE && c.addr == 0x268) pages.push_back(c.value);
    std::vector<int> want;
    for (int phase = 0; phase < 2; phase++)
        for (int p = 224; p < 256; p++) want.push_back(p);
    EXPECT_EQ(pages, want);
}

TEST(BankTests, EachTestOfABadBankCountsItsWrongBytes) {
    const struct {
        const char* name;
        SimFault fault;      // on bank 1
        int32_t results[5];  // 0x00, 0xFF, 0x55, 0xAA, address-XOR-data
    } cases[] = {
        // Every page expects 0xFF (or 0x00) at 64 of its 16384 offsets.
        {"float", chip_fault(SIM_FAULT_FLOAT), {524288, 0, 524288, 524288, 32 * (16384 - 64)}},
        {"dead", chip_fault(SIM_FAULT_DEAD), {0, 524288, 524288, 524288, 32 * (16384 - 64)}},
        {"stuck-low:0x01", chip_stuck_low(0x01), {0, 524288, 524288, 0, 262144}},
        {"flip:0x2000:0x80", chip_flip(0x2000, 0x80), {1, 1, 1, 1, 1}},
        {"addr:14", chip_address_open(14), {0, 0, 0, 0, 262144}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ready_card(with_bank1_fault(c.fault));
        steps_done = 0;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(test_pattern_bank(1, PATTERNS[i], 1, 1), c.results[i]);
        EXPECT_EQ(test_addr_data_bank(1, 1, 1), c.results[4]);
        EXPECT_EQ(steps_done, 5 * 64);
    }
}

// What a pass leaves in the fault record when every wrong byte is noted on
// its own: the pass redone here with bus cycles of its own, all 32 pages
// written before the first is read back, as the bank tests do.
BankFault noted_byte_by_byte(int bank, int pass) {
    const uint32_t frame = (uint32_t)card_info.frame_seg << 4;
    auto want = [pass](unsigned page, unsigned off) {
        return pass < PATTERN_COUNT ? PATTERNS[pass]
                                    : test_addr_data_byte((uint16_t)page, (uint16_t)off);
    };
    const unsigned first = (unsigned)bank * 32;
    for (unsigned page = first; page < first + 32; page++) {
        card_select_page((uint8_t)page);
        for (unsigned off = 0; off < 16384; off++) simbus_mem_write(frame + off, want(page, off));
    }
    for (unsigned page = first; page < first + 32; page++) {
        card_select_page((uint8_t)page);
        for (unsigned off = 0; off < 16384; off++) {
            uint8_t got = simbus_mem_read(frame + off);
            if (got != want(page, off))
                fault_note((uint16_t)bank, (uint16_t)page, (uint16_t)off, want(page, off), got);
        }
    }
    return bank_faults[bank];
}

std::string record_text(const BankFault& f) {
    char text[128];
    snprintf(text, sizeof text,
             "valid %u, first page %u offset 0x%04X wrote 0x%02X read 0x%02X, "
             "AND 0x%02X OR 0x%02X bad 0x%02X",
             f.valid, f.first_page, f.first_offset, f.first_wrote, f.first_read, f.and_acc,
             f.or_acc, f.bad_acc);
    return text;
}

// The bank tests gather the masks of a faulty page in one go; the record
// must come out, pass after pass, as if each wrong byte had been noted
// alone, whether a page's first wrong byte is its first, one in the middle
// or its last.
TEST(BankTests, FaultRecordMatchesNotingEveryWrongByteAlone) {
    const struct {
        const char* name;
        SimFault fault;  // on bank 1
    } faults[] = {
        {"float", chip_fault(SIM_FAULT_FLOAT)},
        {"stuck-low:0x08", chip_stuck_low(0x08)},
        {"addr:14", chip_address_open(14)},
        {"flip:0x0:0x01", chip_flip(0x0, 0x01)},
        {"flip:0x2000:0x80", chip_flip(0x2000, 0x80)},
        {"flip:0x7FFFF:0x40", chip_flip(0x7FFFF, 0x40)},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        std::vector<std::string> tested, noted;
        ready_card(with_bank1_fault(fault.fault));
        std::memset(bank_faults, 0, sizeof bank_faults);
        for (int pass = 0; pass < PATTERN_COUNT; pass++) {
            test_pattern_bank(1, PATTERNS[pass], 1, 1);
            tested.push_back(record_text(bank_faults[1]));
        }
        test_addr_data_bank(1, 1, 1);
        tested.push_back(record_text(bank_faults[1]));

        ready_card(with_bank1_fault(fault.fault));
        std::memset(bank_faults, 0, sizeof bank_faults);
        for (int pass = 0; pass <= PATTERN_COUNT; pass++)
            noted.push_back(record_text(noted_byte_by_byte(1, pass)));
        EXPECT_EQ(tested, noted);
        EXPECT_EQ(bank_faults[0].valid, 0);
    }
}

}  // namespace
