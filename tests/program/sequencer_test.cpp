// The whole test as the sequencer runs it: chip state transitions, step
// counters, ESC in either phase, keys that must not abort or end the result
// screen, and the cap on the count shown in the FAIL box.
#include "memtest/sequencer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "card/card.h"
#include "memtest/board_check.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "tests/font_tap.h"
#include "tests/param_names.h"
#include "tests/program_pc.h"

namespace {

typedef std::array<ChipState, 8> States;

States current_states() {
    States s;
    for (int i = 0; i < 8; i++) s[i] = chip_state[i];
    return s;
}

// Sits between the bus and the card's registers: notes every change of the
// chip states seen at a page-register write, and can queue key codes once a
// number of page writes has been reached.
struct PageSpy {
    SimPortDevice card;
    uint16_t base;
    uint64_t page_writes;
    std::vector<States> seen;
    std::vector<std::pair<uint64_t, std::vector<uint8_t>>> keys;
};

PageSpy spy;

uint8_t spy_read(void*, uint16_t port) { return spy.card.read(spy.card.ctx, port); }

void spy_write(void*, uint16_t port, uint8_t value) {
    if (port == spy.base) {
        spy.page_writes++;
        States s = current_states();
        if (spy.seen.empty() || spy.seen.back() != s) spy.seen.push_back(s);
        for (auto& k : spy.keys)
            if (k.first == spy.page_writes)
                for (uint8_t code : k.second) simcon_push_key(code);
    }
    spy.card.write(spy.card.ctx, port, value);
}

void attach_page_spy(uint16_t base) {
    spy = PageSpy{};
    spy.card = simbus.port_devices[simbus.port_owner[base] - 1];
    spy.base = base;
    simbus_claim_ports(base, (uint16_t)(base + 7), spy_read, spy_write, &spy);
}

struct Outcome {
    int code;
    std::string text;
};

// The program run with `words` on `card`, the spy in front of its registers.
Outcome run_with_spy(const SimCardConfig& card, const std::vector<std::string>& words) {
    attach_program_pc(card);
    attach_page_spy(card.base);
    Outcome r;
    r.code = run_app(words, &r.text);
    return r;
}

// Banks 0 and 1 fitted, `fault` on bank 1.
SimCardConfig bank1_faulty(const SimFault& fault) {
    SimCardConfig card = test_card(0x03);
    card.faults[1] = fault;
    return card;
}

// The frame test writes the page register five times and reads the frame
// five times when it finds the frame at the first segment it probes.
const uint64_t FRAME_TEST_PAGE_WRITES = 5, FRAME_TEST_READS = 5;

const ChipState E = CHIP_EMPTY, I = CHIP_INSTALLED, T = CHIP_TESTING, P = CHIP_PASSED,
                F = CHIP_FAILED;

TEST(Sequencer, OneRunOverHealthyBanks) {
    Outcome r = run_with_spy(test_card(0x05), {"/R:1"});
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.text, "");
    std::vector<States> want = {{I, E, I, E, E, E, E, E},   // frame test
                                {T, E, I, E, E, E, E, E},   // bank 0 under test
                                {P, E, T, E, E, E, E, E},   // then bank 2
                                {P, E, P, E, E, E, E, E}};  // the card-wide check
    EXPECT_EQ(spy.seen, want);
    EXPECT_EQ(current_states(), (States{P, E, P, E, E, E, E, E}));
    EXPECT_EQ(steps_total, 2 * 320);
    EXPECT_EQ(steps_done, steps_total);
    // The frame test, then 10 phases of 32 pages per bank, then the card-wide
    // check: 6 pages of each bank written and read back, in two orders; then
    // one page of each of the six banks the mask calls absent, probed.
    EXPECT_EQ(spy.page_writes, FRAME_TEST_PAGE_WRITES + 2 * 320 + 2 * 24 + 6);
}

TEST(Sequencer, ThreeRunsPassOnlyAfterTheLast) {
    Outcome r = run_with_spy(test_card(0x03), {"/R:3"});
    EXPECT_EQ(r.code, 0);
    std::vector<States> want = {{I, I, E, E, E, E, E, E},
                                {T, I, E, E, E, E, E, E},
                                {T, T, E, E, E, E, E, E},
                                {P, T, E, E, E, E, E, E},
                                {P, P, E, E, E, E, E, E}};
    EXPECT_EQ(spy.seen, want);
    EXPECT_EQ(current_states(), (States{P, P, E, E, E, E, E, E}));
    EXPECT_EQ(steps_total, 2 * 320 * 3);
    EXPECT_EQ(steps_done, steps_total);
}

TEST(Sequencer, BankFailingInRunOneOfThreeIsSkippedAfterwards) {
    Outcome r = run_with_spy(bank1_faulty(chip_flip(0x10, 0x01)), {"/R:3"});
    EXPECT_EQ(r.code, 1);
    std::vector<States> want = {{I, I, E, E, E, E, E, E},
                                {T, I, E, E, E, E, E, E},
                                {T, T, E, E, E, E, E, E},
                                {T, F, E, E, E, E, E, E},
                                {P, F, E, E, E, E, E, E}};
    EXPECT_EQ(spy.seen, want);
    EXPECT_EQ(current_states(), (States{P, F, E, E, E, E, E, E}));
    EXPECT_EQ(bank_errors[1], 5);
    EXPECT_EQ(steps_total, 1920);
    EXPECT_EQ(steps_done, 1920 - 640);
}

TEST(Sequencer, GrandTotalIsTheSumOfTheBankTotals) {
    SimCardConfig card = test_card();
    card.faults[1] = chip_flip(0x10, 0x01);
    card.faults[3] = chip_flip(0x7FFF0, 0xFF);
    attach_program_pc(card);
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = card_find_frame();
    ASSERT_EQ(card_info.frame_seg, 0xD000);
    EXPECT_EQ(test_run_all(1), 10);
    EXPECT_EQ(bank_errors[0] + bank_errors[1] + bank_errors[2] + bank_errors[3], 10);
}

struct AbortCase {
    const char* name;
    uint8_t banks;
    std::vector<SimScriptedKey> keys;
    const char* runs;  // the program's word
    int32_t steps_done;
    States states;
    uint64_t page_writes;
    uint64_t frame_reads;  // page-frame reads: the frame test's, the check's, then verify reads
};

// Page writes: 5 for the frame test, then one per page step, and after each
// run 24 for every bank the card-wide check writes and reads back. A key due
// at page write n is seen by the poll after the page step of write n - 1.
const AbortCase ABORT_CASES[] = {
    {"ESC in the write phase of the first test",
     0x03,
     {key_at(14, PC_KEY_ESC)},
     "/R:1",
     9,
     {T, I, E, E, E, E, E, E},
     FRAME_TEST_PAGE_WRITES + 9,
     FRAME_TEST_READS},
    {"ESC in the verify phase of the first test",
     0x03,
     {key_at(44, PC_KEY_ESC)},
     "/R:1",
     39,
     {T, I, E, E, E, E, E, E},
     FRAME_TEST_PAGE_WRITES + 39,
     FRAME_TEST_READS + 7 * 16384},
    {"ESC among other keys between two polls",
     0x03,
     {key_at(14, 'a'), key_at(14, PC_KEY_ESC), extended_key_at(14, 59)},
     "/R:1",
     9,
     {T, I, E, E, E, E, E, E},
     FRAME_TEST_PAGE_WRITES + 9,
     FRAME_TEST_READS},
    {"ESC in bank 1 after bank 0 passed its only run",
     0x03,
     {key_at(334, PC_KEY_ESC)},
     "/R:1",
     329,
     {P, T, E, E, E, E, E, E},
     FRAME_TEST_PAGE_WRITES + 329,
     FRAME_TEST_READS + 5 * 32 * 16384},
    {"ESC in the second run, after the card-wide check of the first",
     0x01,
     {key_at(354, PC_KEY_ESC)},
     "/R:2",
     325,
     {T, E, E, E, E, E, E, E},
     FRAME_TEST_PAGE_WRITES + 325 + 24,
     FRAME_TEST_READS + 5 * 32 * 16384 + 12 + OFFSET_WALK_LINES},
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class Abort : public ::testing::TestWithParam<AbortCase> {};

TEST_P(Abort, ExitFourNoReportNothingMoreTouched) {
    const AbortCase& c = GetParam();
    attach_program_pc(test_card(c.banks), c.keys);
    std::string text;
    EXPECT_EQ(run_app({c.runs}, &text), 4);
    EXPECT_EQ(text, "");
    EXPECT_EQ(steps_done, c.steps_done);
    EXPECT_EQ(current_states(), c.states);
    EXPECT_EQ(simcard.page_writes, c.page_writes);
    EXPECT_EQ(simbus_seg_reads(0xD000), c.frame_reads);
    for (int b = 0; b < 8; b++) EXPECT_EQ(bank_errors[b], 0) << b;
    EXPECT_EQ(simcon.waits, 1u) << "the abort box waits for one key";
}

INSTANTIATE_TEST_SUITE_P(Keys, Abort, testing::ValuesIn(ABORT_CASES), named_case<AbortCase>);

TEST(Sequencer, AbortMarkFromTheSequencerKeepsWhatWasNoted) {
    // Page 3 of bank 0 holds a flipped byte: the first verify notes it before
    // ESC arrives at verify page 7 (page write 5 + 32 + 7).
    SimCardConfig card = test_card(0x01);
    card.faults[0] = chip_flip(0xC000, 0x01);
    attach_program_pc(card, {key_at(44, PC_KEY_ESC)});
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = card_find_frame();
    EXPECT_EQ(test_run_all(1), -1);
    EXPECT_EQ(bank_errors[0], 0);
    EXPECT_EQ(bank_faults[0].valid, 1);
    EXPECT_EQ(bank_faults[0].first_page, 3);
    EXPECT_EQ(bank_faults[0].first_offset, 0);
    EXPECT_EQ(chip_state[0], CHIP_TESTING);
}

TEST(Sequencer, AbortAfterErrorsPrintsNoReport) {
    SimCardConfig card = test_card(0x01);
    card.faults[0] = chip_flip(0xC000, 0x01);
    attach_program_pc(card, {key_at(44, PC_KEY_ESC)});
    std::string text;
    EXPECT_EQ(run_app({"/R:1"}, &text), 4);
    EXPECT_EQ(text, "");
}

TEST(Sequencer, OtherKeysAndExtendedKeysDoNotAbort) {
    attach_program_pc(test_card(0x01), {key_at(3, 'a'), extended_key_at(10, 27), key_at(20, ' '),
                                        key_at(30, 13), key_at(200, '7')});
    attach_page_spy(SIMCARD_DEFAULTS.base);
    // An extended key with the 0 prefix, whose second code is ESC's.
    spy.keys.push_back({50, {0x00, 27}});
    spy.keys.push_back({60, {0x00, 27, 0xE0, 27}});
    std::string text;
    EXPECT_EQ(run_app({"/R:1"}, &text), 0);
    EXPECT_EQ(steps_done, 320);
    EXPECT_EQ(simcon.waits, 1u);
    EXPECT_TRUE(simcon.queue.empty());
}

TEST(Sequencer, KeyPressedBeforeTheResultBoxDoesNotEndIt) {
    attach_program_pc(test_card(0x01));
    // Once the test is over (bank 0 passed) the next console call finds a key
    // waiting: the program must throw it away and wait for a fresh one.
    static bool pushed;
    pushed = false;
    simcon.page_writes = [] {
        if (chip_state[0] == CHIP_PASSED && !pushed) {
            pushed = true;
            simcon_push_key('x');
        }
        return simcard.page_writes;
    };
    std::string text;
    EXPECT_EQ(run_app({"/R:1"}, &text), 0);
    EXPECT_TRUE(pushed);
    EXPECT_EQ(simcon.waits, 1u);
}

// Card memory for banks 0 and 1 behind a frame at D000h, of which the first
// `corrupt` reads in bank 1 come back inverted: the first test of bank 1
// then counts exactly that many errors.
struct CorruptingFrame {
    uint8_t mem[2][SIMCARD_BANK_SIZE];
    long corrupt;
};

CorruptingFrame frame;

uint32_t frame_index(uint32_t addr) {
    return (uint32_t)(simcard.page & 31) * SIMCARD_PAGE_SIZE + (addr & 0x3FFF);
}
uint8_t corrupting_read(void*, uint32_t addr) {
    int bank = simcard.page >> 5;
    uint8_t value = frame.mem[bank & 1][frame_index(addr)];
    if (bank == 1 && frame.corrupt > 0) {
        frame.corrupt--;
        value ^= 0xFF;
    }
    return value;
}
void corrupting_write(void*, uint32_t addr, uint8_t value) {
    frame.mem[(simcard.page >> 5) & 1][frame_index(addr)] = value;
}

struct FailRun {
    int code;
    std::string text;
    std::string drawn;  // the text drawn on the screen
};

FailRun run_with_errors(long errors) {
    // The card's own frame sits at E000h; D000h, probed first, is ours.
    // Its switches say D000h, where the frame is found.
    SimCardConfig card = test_card(0x03, 0xE000);
    card.dip_high = simcard_dip_for_frame(0xD000);
    attach_program_pc(card);
    std::memset(&frame, 0, sizeof frame);
    frame.corrupt = errors;
    simbus_claim_mem(0xD0000, 0xD3FFF, corrupting_read, corrupting_write, nullptr);
    attach_font_tap();
    FailRun r;
    r.code = run_app({"/R:1"}, &r.text);
    r.drawn = font_tap.text;
    return r;
}

TEST(FailBox, CountAbove32000IsShownAs32000) {
    const struct {
        long errors;
        const char* box;
    } cases[] = {
        {31999, "*** FAIL: 31999 errors ***"},
        {32000, "*** FAIL: 32000 errors ***"},
        {32001, "*** FAIL: 32000 errors ***"},
        {2095104, "*** FAIL: 32000 errors ***"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errors);
        FailRun r = run_with_errors(c.errors);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(bank_errors[1], c.errors);
        char line[64];
        snprintf(line, sizeof line, "Bank 1  U3  1.0M : %ld errors\n", c.errors);
        EXPECT_NE(r.text.find(line), std::string::npos) << r.text;
        // The box's text comes after everything the test drew.
        std::string tail =
            std::string(c.box) + "Red chips = fault.  Press a key for detailed report";
        ASSERT_GE(r.drawn.size(), tail.size());
        EXPECT_EQ(r.drawn.substr(r.drawn.size() - tail.size()), tail);
    }
}

}  // namespace
