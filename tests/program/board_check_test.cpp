// The card-wide check: faults of the card itself that each bank's own tests
// cannot see (a CE stuck active or two CEs shorted, page-register bits stuck
// or bridged), run through the whole program on the simulated card with
// those board faults; the check's cycles and signatures; and that a bank's
// own faults leave the check silent.
#include "memtest/board_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "card/card.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "simpc/card.h"
#include "simpc/ram.h"
#include "tests/bench_harness.h"
#include "tests/bus_cycles.h"
#include "tests/param_names.h"
#include "tests/program_pc.h"

namespace {

// The machine with a card of `banks` and the board fault `fault` (kind
// SIM_BOARD_NONE for none).
void setup_board(uint8_t banks, SimBoardFault fault) {
    SimCardConfig card = test_card(banks);
    card.board_faults[0] = fault;
    attach_program_pc(card);
}

SimBoardFault board_fault(SimBoardFaultKind kind, uint8_t a, uint8_t b = 0, bool high = false) {
    return SimBoardFault{kind, a, b, high, 0, 0};
}

const SimBoardFault HEALTHY = board_fault(SIM_BOARD_NONE, 0);

SimBoardFault ce_active(uint8_t bank) { return board_fault(SIM_BOARD_CE_ACTIVE, bank); }
SimBoardFault ce_short(uint8_t a, uint8_t b) { return board_fault(SIM_BOARD_CE_SHORT, a, b); }
SimBoardFault page_bit(uint8_t bit, bool high) {
    return board_fault(SIM_BOARD_PAGE_BIT, bit, 0, high);
}
SimBoardFault page_bridge(uint8_t a, uint8_t b, bool wired_or) {
    return board_fault(SIM_BOARD_PAGE_BRIDGE, a, b, wired_or);
}

struct BoardCase {
    const char* name;
    uint8_t banks;
    SimBoardFault fault;
    uint8_t failed;           // banks that must end failed
    uint8_t by_check;         // of those, the ones only the card-wide check saw
    bool card_fails = false;  // the run fails on a card-level finding alone
};

// With every bank tested on its own these all passed: the chip a bank's
// cycles reach, or the second chip that takes them too, holds the same
// data as the bank under test.
const BoardCase BOARD_CASES[] = {
    {"healthy board", 0xFF, HEALTHY, 0x00, 0x00},
    {"CE of bank 2 stuck active", 0x0F, ce_active(2), 0x0F, 0x0F},
    {"CE of bank 0 stuck active", 0x03, ce_active(0), 0x03, 0x03},
    {"CEs of banks 1 and 2 shorted", 0x0F, ce_short(1, 2), 0x06, 0x06},
    {"CEs of banks 0 and 7 shorted", 0x81, ce_short(0, 7), 0x81, 0x81},
    {"bank-select bit 0x80 stuck low", 0xFF, page_bit(7, false), 0xFF, 0xFF},
    {"bank-select bit 0x40 stuck high", 0xFF, page_bit(6, true), 0xFF, 0xFF},
    {"bank-select bit 0x20 stuck high", 0x03, page_bit(5, true), 0x03, 0x03},
    {"bank-select bit 0x20 stuck low", 0x03, page_bit(5, false), 0x03, 0x03},
    // Only the absent banks' pages land in fitted banks: the probe of an
    // absent position finds its byte there.
    {"bank-select bit stuck where only absent banks land elsewhere", 0x0F, page_bit(7, false), 0x00,
     0x00, true},
    {"bank-select bits 5 and 6 wired-AND", 0xFF, page_bridge(5, 6, false), 0x77, 0x77},
    {"bank-select bits 5 and 6 wired-OR", 0xFF, page_bridge(5, 6, true), 0xEE, 0xEE},
    {"bank-select bits 6 and 7 wired-AND", 0xFF, page_bridge(6, 7, false), 0x3F, 0x3F},
    // Bank 1's own pages alias each other; bank 0's upper half lies in
    // bank 1's chip, which only the page-bit walk finds.
    {"page bit 4 and bank-select bit 5 wired-OR", 0x03, page_bridge(4, 5, true), 0x03, 0x01},
    {"page bit 4 and bank-select bit 5 wired-AND", 0x03, page_bridge(4, 5, false), 0x03, 0x02},
};

void PrintTo(const BoardCase& c, std::ostream* os) { *os << c.name; }

class BoardFault : public testing::TestWithParam<BoardCase> {};

TEST_P(BoardFault, FailedBanksAndTheirReport) {
    const BoardCase& c = GetParam();
    setup_board(c.banks, c.fault);
    std::string text;
    int code = run_app({"/R:1"}, &text);
    EXPECT_EQ(code, c.failed || c.card_fails ? 1 : 0) << text;
    for (int b = 0; b < 8; b++) {
        SCOPED_TRACE(testing::Message() << "bank " << b);
        bool installed = (simcard.cfg.bank_mask >> b) & 1;
        if (!installed) continue;
        bool failed = (c.failed >> b) & 1;
        EXPECT_EQ(chip_state[b], failed ? CHIP_FAILED : CHIP_PASSED);
        EXPECT_EQ(bank_errors[b] != 0, failed);
        EXPECT_EQ(bank_faults[b].valid, failed ? 1 : 0);
        if (!failed) continue;
        bool by_check = (c.by_check >> b) & 1;
        EXPECT_EQ(bank_faults[b].board_check, by_check ? 1 : 0);
        char line[48];
        snprintf(line, sizeof line, "Bank %d  U%d  ", b, b + 2);
        size_t at = text.find(line);
        ASSERT_NE(at, std::string::npos) << text;
        size_t row = text.find("  -> ", at);
        ASSERT_NE(row, std::string::npos);
        // A bank the check failed is sent to the card line above, or to the
        // check itself when no card-level fault explains it.
        std::string diagnosis = text.substr(row, text.find('\n', row) - row);
        bool to_card = diagnosis.find("the card line above") != std::string::npos ||
                       diagnosis.rfind("  -> card-wide check: ", 0) == 0;
        if (by_check) {
            EXPECT_TRUE(to_card) << text;
        }
        if (by_check) {
            // The check reads only banks that passed their own tests, so
            // its errors are all of that bank's: at most 12, two orders of
            // six signatures.
            EXPECT_LE(bank_errors[b], 12);
            EXPECT_EQ(bank_faults[b].first_offset, 0);
            EXPECT_EQ(bank_faults[b].first_page >> 5, b);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Board, BoardFault, testing::ValuesIn(BOARD_CASES), named_case<BoardCase>);

// Two shorted CEs: the bank written first in each order reads the other's
// signature, six times; the grand total, the FAIL box count and the report
// name both banks and the chips to check.
TEST(BoardCheck, ShortedCesFullReport) {
    setup_board(0x0F, ce_short(1, 2));
    attach_font_tap();
    std::string text;
    EXPECT_EQ(run_app({"/R:1"}, &text), 1);
    EXPECT_EQ(bank_errors[1], 6);
    EXPECT_EQ(bank_errors[2], 6);
    EXPECT_NE(font_tap.text.find("*** FAIL: 12 errors ***"), std::string::npos);
    char first[120];
    snprintf(first, sizeof first, "  first: page 32  off 0x0000  wrote 0x%02X  read 0x%02X",
             BOARD_SIGNATURES[1][0], BOARD_SIGNATURES[2][0]);
    EXPECT_NE(text.find(std::string("Bank 1  U3  1.0M : 6 errors\n") + first), std::string::npos)
        << text;
    EXPECT_NE(text.find("Card: CE of U3 and CE of U4 shorted.\n"
                        "      Check the CE traces of U3 and U4.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  -> cells shared with bank(s) 2: the card line above, not this chip.\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("  -> cells shared with bank(s) 1: the card line above, not this chip.\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("Bank 0"), std::string::npos);
    EXPECT_EQ(text.find("Bank 3"), std::string::npos);
}

// A bank the check fails in run 1 of 3 is not tested again, like any bank
// that failed its own tests.
TEST(BoardCheck, BankFailedByTheCheckIsNotTestedAgain) {
    setup_board(0x03, ce_short(0, 1));
    std::string text;
    EXPECT_EQ(run_app({"/R:3"}, &text), 1);
    EXPECT_EQ(chip_state[0], CHIP_FAILED);
    EXPECT_EQ(chip_state[1], CHIP_FAILED);
    EXPECT_EQ(steps_total, 3 * 2 * 320);
    EXPECT_EQ(steps_done, 2 * 320) << "only run 1 tested the banks";
}

// Signatures: four bits each and all different, so that no one is a subset
// of another, and the AND or OR of two is never a signature.
TEST(BoardCheck, SignaturesSurviveNoContention) {
    std::vector<uint8_t> all;
    for (int b = 0; b < 8; b++)
        for (int k = 0; k < BOARD_WALK_PAGES; k++) all.push_back(BOARD_SIGNATURES[b][k]);
    for (uint8_t s : all) EXPECT_EQ(__builtin_popcount(s), 4) << (int)s;
    for (size_t i = 0; i < all.size(); i++)
        for (size_t j = i + 1; j < all.size(); j++) {
            EXPECT_NE(all[i], all[j]);
            EXPECT_NE(all[i] & all[j], all[i]) << "subset";
            EXPECT_NE(all[i] & all[j], all[j]) << "subset";
        }
    // The walk: page 0 and one page per within-bank bit of the page register.
    EXPECT_EQ(std::vector<uint8_t>(BOARD_WALK, BOARD_WALK + BOARD_WALK_PAGES),
              (std::vector<uint8_t>{0, 1, 2, 4, 8, 16}));
}

// Every installed bank is written, failed or not; only banks not yet failed
// are read; ascending first, then descending; one page select per cycle.
// The ascending pass also walks the offsets 1, 2, 4, ... 0x2000 under each
// bank's first page, right after that page's signature.
std::vector<SimCycle> offset_walk(SimCycleKind kind) {
    std::vector<SimCycle> cycles;
    for (int n = 0; n < OFFSET_WALK_LINES; n++)
        cycles.push_back(SimCycle{kind, 0xE0000u + (1u << n), OFFSET_SIGNATURES[n]});
    return cycles;
}

TEST(BoardCheck, ExactCyclesWriteEveryBankReadOnlyThoseNotFailed) {
    attach_program_pc(test_card(0x21, 0xE000));
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = 0xE000;
    chip_state[0] = CHIP_FAILED;
    chip_state[5] = CHIP_TESTING;
    const uint8_t bank0[] = {0, 1, 2, 4, 8, 16}, bank5[] = {160, 161, 162, 164, 168, 176};
    std::vector<SimCycle> want, writes = offset_walk(SIM_MEM_WRITE),
                                reads = offset_walk(SIM_MEM_READ);
    for (int k = 0; k < 6; k++) {
        want.insert(want.end(), {out(0x268, bank0[k]), poke(0xE0000, BOARD_SIGNATURES[0][k])});
        if (k == 0) want.insert(want.end(), writes.begin(), writes.end());
    }
    for (int k = 0; k < 6; k++) {
        want.insert(want.end(), {out(0x268, bank5[k]), poke(0xE0000, BOARD_SIGNATURES[5][k])});
        if (k == 0) want.insert(want.end(), writes.begin(), writes.end());
    }
    for (int k = 0; k < 6; k++) {
        want.insert(want.end(), {out(0x268, bank5[k]), peek(0xE0000, BOARD_SIGNATURES[5][k])});
        if (k == 0) want.insert(want.end(), reads.begin(), reads.end());
    }
    for (int k = 5; k >= 0; k--)
        want.insert(want.end(), {out(0x268, bank5[k]), poke(0xE0000, BOARD_SIGNATURES[5][k])});
    for (int k = 5; k >= 0; k--)
        want.insert(want.end(), {out(0x268, bank0[k]), poke(0xE0000, BOARD_SIGNATURES[0][k])});
    for (int k = 5; k >= 0; k--)
        want.insert(want.end(), {out(0x268, bank5[k]), peek(0xE0000, BOARD_SIGNATURES[5][k])});
    simbus_log_start(300);
    int32_t errors[8] = {};
    EXPECT_EQ(test_board_check(errors), 0);
    EXPECT_EQ(simbus.log, want);
    for (int b = 0; b < 8; b++) EXPECT_EQ(errors[b], 0);
}

// The bank's own faults are found by its own tests, which fail it, so the
// check never reads it: its record keeps only what its tests noted.
TEST(BoardCheck, BanksOwnFaultLeavesTheCheckSilent) {
    std::string text;
    EXPECT_EQ(run_bench({"--card", "banks=0x0F", "--fault", "2:addr:16", "--", "/R:2"}, &text), 1);
    EXPECT_EQ(bank_errors[2], 262144);
    EXPECT_EQ(bank_faults[2].board_check, 0);
    for (int b : {0, 1, 3}) {
        EXPECT_EQ(chip_state[b], CHIP_PASSED) << b;
        EXPECT_EQ(bank_faults[b].valid, 0) << b;
    }
}

// The same faults through the bench's own options, every one of them a fault
// that the banks' own tests passed: exit 1 and exactly these banks failed.
struct OptionCase {
    const char* fault;
    const char* banks;
    uint8_t failed;
    uint8_t by_check;
};

const OptionCase OPTION_CASES[] = {
    {"ce-active:2", "banks=0x0F", 0x0F, 0x0F},
    {"ce-active:3", "banks=0x09", 0x09, 0x09},
    {"ce-short:1:2", "banks=0x0F", 0x06, 0x06},
    {"ce-short:0:7", "banks=0xFF", 0x81, 0x81},
    {"page-bit:5:high", "banks=0x03", 0x03, 0x03},
    {"page-bit:5:low", "banks=0x03", 0x03, 0x03},
    {"page-bit:6:high", "banks=0x45", 0x05, 0x05},
    {"page-bit:6:low", "banks=0xFF", 0xFF, 0xFF},
    {"page-bit:7:high", "banks=0x11", 0x11, 0x11},
    {"page-bit:7:low", "banks=0xFF", 0xFF, 0xFF},
    {"page-bridge:5:6:and", "banks=0xFF", 0x77, 0x77},
    {"page-bridge:5:6:or", "banks=0xFF", 0xEE, 0xEE},
    {"page-bridge:6:7:and", "banks=0xFF", 0x3F, 0x3F},
    {"page-bridge:6:7:or", "banks=0xFF", 0xFC, 0xFC},
    {"page-bridge:5:7:or", "banks=0xFF", 0xFA, 0xFA},
    {"page-bridge:4:5:or", "banks=0x03", 0x03, 0x01},
    {"page-bridge:4:5:and", "banks=0x03", 0x03, 0x02},
    {"page-bridge:3:7:and", "banks=0x11", 0x11, 0x10},
};

TEST(BoardFaultOption, EveryFaultOfTheBoardFailsTheRightBanks) {
    for (const OptionCase& c : OPTION_CASES) {
        SCOPED_TRACE(c.fault);
        std::string text;
        EXPECT_EQ(run_bench({"--card", c.banks, "--card-fault", c.fault, "--", "/R:1"}, &text), 1);
        for (int b = 0; b < 8; b++) {
            if (!((simcard.cfg.bank_mask >> b) & 1)) continue;
            bool failed = (c.failed >> b) & 1;
            EXPECT_EQ(chip_state[b], failed ? CHIP_FAILED : CHIP_PASSED) << "bank " << b;
            char line[32];
            snprintf(line, sizeof line, "Bank %d  U%d  ", b, b + 2);
            EXPECT_EQ(text.find(line) != std::string::npos, failed) << "bank " << b << "\n" << text;
            if (failed) {
                EXPECT_EQ(bank_faults[b].board_check, (c.by_check >> b) & 1) << "bank " << b;
            }
        }
    }
}

// A fault that appears in run 2 of 3: the check of run 2 fails both banks,
// run 3 tests neither, and run 1 saw nothing.
TEST(BoardFaultOption, DelayedFaultStrikesInTheSecondRun) {
    // Run 1 ends at page write 5 + 640 + 48 (frame test, bank tests, check).
    std::string text;
    EXPECT_EQ(
        run_bench({"--card", "banks=0x03", "--card-fault", "ce-short:0:1@pages=700", "--", "/R:3"},
                  &text),
        1);
    EXPECT_EQ(chip_state[0], CHIP_FAILED);
    EXPECT_EQ(chip_state[1], CHIP_FAILED);
    EXPECT_EQ(steps_done, 2 * 640);
    EXPECT_EQ(bank_faults[0].board_check, 1);
    EXPECT_EQ(bank_faults[1].board_check, 1);
    // Run 3 tests no bank; its check still writes both failed banks' 12
    // signatures and reads none back. Then the six banks the mask calls
    // absent are probed, a page each, and, the test having failed, the walk
    // is written and read once more over both banks and the data lines
    // probed under one page of each.
    EXPECT_EQ(simcard.page_writes, 5u + 2 * (640 + 48) + 24 + 6 + 24 + 2);
}

// Plain RAM in upper memory (another adapter's buffer, an upper memory
// block) where the frame test looks first: it is not taken for the frame,
// and holds exactly what it held before, read back from the bench.
TEST(ForeignRam, NeverTakenForTheFrameAndLeftAsItWas) {
    const struct {
        const char* ram;
        const char* frame;
        int code;
        uint16_t frame_seg;
        bool probed;  // the frame test reached the RAM's segment
    } cases[] = {
        {"D000", "frame=E000", 0, 0xE000, true},
        {"E000", "frame=D000", 0, 0xD000, false},
        {"D000", "frame=none", 3, 0, true},
        {"E000", "frame=none", 3, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "RAM at " << c.ram << ", card " << c.frame);
        BenchOptions options = setup_bench({"--ram", c.ram, "--card", c.frame, "--", "/R:1"});
        std::string text;
        EXPECT_EQ(run_program(options, &text), c.code);
        if (c.code == 0) {
            EXPECT_EQ(text, "");
        }
        EXPECT_EQ(card_info.frame_seg, c.frame_seg);
        int changed = 0;
        for (uint32_t i = 0; i < SIMRAM_SIZE; i++) changed += simram_peek(i) != simram_fill_byte(i);
        EXPECT_EQ(changed, 0);
        // The frame test's cycles only: 0xA5 read back, then 0xA5 under page
        // 0 and 0x5A under page 31 both land in the RAM's one byte, and the
        // two saved bytes go back.
        uint16_t seg = (uint16_t)strtoul(c.ram, nullptr, 16);
        EXPECT_EQ(simbus_seg_reads(seg), c.probed ? 5u : 0u);
        EXPECT_EQ(simbus_seg_writes(seg), c.probed ? 6u : 0u);
    }
}

// What the check costs on the bus in one run, from the bus counters: for n
// installed banks of which m have not failed, 12n + 12m page-register
// writes, 26n frame writes and 26m frame reads (12 signatures and the 14
// walk offsets a bank).
TEST(BoardCheck, BusCostPerRunFromTheCounters) {
    const struct {
        uint8_t banks, failed;
    } cases[] = {{0x01, 0x00}, {0x0F, 0x00}, {0xFF, 0x00}, {0xFF, 0x81}, {0x0F, 0x0E}};
    for (const auto& c : cases) {
        attach_program_pc(test_card(c.banks));
        ASSERT_TRUE(card_identify(0x268));
        card_info.frame_seg = 0xD000;
        for (int b = 0; b < 8; b++)
            if ((c.failed >> b) & 1) chip_state[b] = CHIP_FAILED;
        uint64_t pages = simbus.port_writes[0x268], reads = simbus_seg_reads(0xD000),
                 writes = simbus_seg_writes(0xD000);
        int32_t errors[8] = {};
        EXPECT_EQ(test_board_check(errors), 0);
        pages = simbus.port_writes[0x268] - pages;
        reads = simbus_seg_reads(0xD000) - reads;
        writes = simbus_seg_writes(0xD000) - writes;
        unsigned n = (unsigned)__builtin_popcount(c.banks);
        unsigned m = n - (unsigned)__builtin_popcount(c.failed);
        EXPECT_EQ(pages, 12u * n + 12u * m) << "banks " << (int)c.banks;
        EXPECT_EQ(writes, 26u * n) << "banks " << (int)c.banks;
        EXPECT_EQ(reads, 26u * m) << "banks " << (int)c.banks;
        printf(
            "card-wide check, banks 0x%02X, failed 0x%02X: %llu page-register writes, "
            "%llu frame writes, %llu frame reads\n",
            c.banks, c.failed, (unsigned long long)pages, (unsigned long long)writes,
            (unsigned long long)reads);
    }
}

}  // namespace
