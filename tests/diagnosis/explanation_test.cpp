// The explanation behind the diagnosis, on the simulated card: the probes
// run as after a failed test, and the fewest faults that explain what they
// read must be the ones the card was given (or, where the evidence cannot
// tell them apart, among the equally small).
#include "diagnosis/explanation.h"

#include <gtest/gtest.h>

#include <vector>

#include "card/card.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/diagnosis_evidence.h"

namespace {

// The defaults let a fault of one line, such as a stuck data bit, name just `a`; `high` picks
// stuck high over stuck low. The last two fields of the struct stay zero in every scenario here.
SimBoardFault board_fault(SimBoardFaultKind kind, uint8_t a, uint8_t b = 0, bool high = false) {
    return SimBoardFault{kind, a, b, high, 0, 0};
}

// `banks` has one bit per fitted bank, so the default 0x0F fits banks 0 to 3. Each entry of
// `chips` pairs a bank number with its fault, and a second entry for the same bank would replace
// the first. `board` fills the card's fault slots from slot 0 with no bounds check, so it must not
// outgrow them.
struct Scenario {
    uint8_t banks = 0x0F;
    std::vector<std::pair<int, SimFault>> chips;
    std::vector<SimBoardFault> board;
};

// Attaches the card, identifies it, marks `failed` banks as failed with many
// wrong bytes, runs the probes that follow a failed test and explains them.
void explain(const Scenario& s, uint8_t failed) {
    SimCardConfig card = test_card(s.banks);
    for (const auto& c : s.chips) card.faults[c.first] = c.second;
    for (size_t i = 0; i < s.board.size(); i++) card.board_faults[i] = s.board[i];
    attach_identified(card);
    // Attaching ends with a reset of the evidence, so the banks can be failed only after it. The
    // probes then add their readings, and the explanation comes last because it works from both.
    fail_own_tests(failed);
    probe_after_test();
    explain_evidence();
}

// The mask is overwritten even when it is left out, so kinds that take none, such as a floating or
// dead chip, get 0.
SimFault chip(SimFaultKind kind, uint8_t mask = 0) {
    SimFault f = chip_fault(kind);
    f.mask = mask;
    return f;
}

// `bus` is the fault expected on the lines the chips share, and `remainder` what is left for the
// chip of `bank` once the shared fault is accounted for.
struct DataCase {
    const char* name;
    Scenario scenario;
    LineFault bus;
    int bank;  // whose remainder is checked, -1 for none
    LineFault remainder;
};

const LineFault OK = {LINES_OK, 0, 0, 0, 0, 0};

std::vector<DataCase> data_cases() {
    return {
        {"one chip's pin stuck high",
         {0x0F, {{2, chip(SIM_FAULT_STUCK_HIGH, 0x10)}}, {}},
         OK,
         2,
         {LINES_STUCK, 0x10, 0, 0, 0, 0}},
        {"one chip's pin stuck low",
         {0x0F, {{1, chip_stuck_low(0x04)}}, {}},
         OK,
         1,
         {LINES_STUCK, 0, 0x04, 0, 0, 0}},
        {"a shared line stuck low",
         {0x0F, {}, {board_fault(SIM_BOARD_DATA_BIT, 3)}},
         {LINES_STUCK, 0, 0x08, 0, 0, 0},
         0,
         OK},
        {"a shared line stuck high and a chip that does not drive",
         {0x0F, {{2, chip(SIM_FAULT_FLOAT)}}, {board_fault(SIM_BOARD_DATA_BIT, 1, 0, true)}},
         {LINES_STUCK, 0x02, 0, 0, 0, 0},
         2,
         {LINES_CONSTANT, 0xFF, 0, 0, 0, 0}},
        {"a shared line stuck low and another chip's own pin",
         {0x0F, {{1, chip(SIM_FAULT_STUCK_HIGH, 0x20)}}, {board_fault(SIM_BOARD_DATA_BIT, 3)}},
         {LINES_STUCK, 0, 0x08, 0, 0, 0},
         1,
         {LINES_STUCK, 0x20, 0, 0, 0, 0}},
        {"a chip that holds the bus low",
         {0x0F, {{3, chip(SIM_FAULT_DEAD)}}, {}},
         OK,
         3,
         {LINES_CONSTANT, 0x00, 0, 0, 0, 0}},
        {"two shared lines bridged (AND)",
         {0x0F, {}, {board_fault(SIM_BOARD_DATA_BRIDGE, 0, 1)}},
         {LINES_BRIDGED, 0, 0, 0, 1, 0},
         2,
         OK},
    };
}

TEST(Explain, DataLinesSharedFirstThenEachChipsRemainder) {
    for (const DataCase& c : data_cases()) {
        SCOPED_TRACE(c.name);
        // Every fitted bank is marked as failed, the healthy ones too, so the faulty chip has to
        // be found from what the probes read and not from which bank failed.
        explain(c.scenario, c.scenario.banks);
        const LineFault& bus = explanation.data.bus;
        EXPECT_EQ(bus.kind, c.bus.kind);
        EXPECT_EQ(bus.high, c.bus.high);
        EXPECT_EQ(bus.low, c.bus.low);
        if (c.bus.kind == LINES_BRIDGED) {
            EXPECT_EQ(bus.a, c.bus.a);
            EXPECT_EQ(bus.b, c.bus.b);
            EXPECT_EQ(bus.wired_or, c.bus.wired_or);
        }
        // Leaving here also skips the check of the other banks below.
        if (c.bank < 0) continue;
        const LineFault& chip = explanation.data.chip[c.bank];
        EXPECT_EQ(chip.kind, c.remainder.kind);
        EXPECT_EQ(chip.high, c.remainder.high);
        EXPECT_EQ(chip.low, c.remainder.low);
        // The other fitted banks must come out clear, or a chip would be blamed for a shared
        // fault. With banks 0x0F and bank 2 named, these are 0, 1 and 3; empty positions are
        // passed over.
        for (int bank = 0; bank < BANK_COUNT; bank++)
            if (bank != c.bank && ((c.scenario.banks >> bank) & 1)) {
                EXPECT_EQ(explanation.data.chip[bank].kind, LINES_OK) << "bank " << bank;
            }
    }
}

struct SelectCase {
    const char* name;
    Scenario scenario;
    std::vector<SelectFault> faults;  // of the first choice, in catalogue order
    uint8_t floats;
};

// A bank spans 32 pages, so page bit 6 carries 2 in the bank number. Stuck high with banks 0x07
// fitted, it sends bank 0 to bank 2 and bank 1 to the empty position 3, hence floats 0x02, the bit
// of bank 1. In the case with two shorts, a lost page bit 5 would join 4 with 5 and 6 with 7 as
// well, so only the two separate shorts fit.
std::vector<SelectCase> select_cases() {
    return {
        {"two CEs shorted",
         {0x0F, {}, {board_fault(SIM_BOARD_CE_SHORT, 1, 2)}},
         {{SELECT_CE_SHORT, 1, 2, 0}},
         0},
        {"two independent CE shorts are no bank bit: the other pairs never met",
         {0xFF, {}, {board_fault(SIM_BOARD_CE_SHORT, 0, 1), board_fault(SIM_BOARD_CE_SHORT, 2, 3)}},
         {{SELECT_CE_SHORT, 0, 1, 0}, {SELECT_CE_SHORT, 2, 3, 0}},
         0},
        {"a bank bit whose alias of one bank is an empty position",
         {0x07, {}, {board_fault(SIM_BOARD_PAGE_BIT, 6, 0, true)}},
         {{SELECT_PAGE_BIT, 6, 0, 1}},
         0x02},
        {"a CE always active",
         {0x0F, {}, {board_fault(SIM_BOARD_CE_ACTIVE, 2)}},
         {{SELECT_CE_ACTIVE, 2, 0, 0}},
         0},
    };
}

TEST(Explain, BankSelectionByTheFewestFaults) {
    for (const SelectCase& c : select_cases()) {
        SCOPED_TRACE(c.name);
        // The banks pass their own tests; the card-wide check after the run
        // fails those whose cells another bank's cycles reach.
        SimCardConfig card = test_card(c.scenario.banks);
        // Only the board faults are copied, so chip faults put in one of these scenarios would
        // have no effect.
        for (size_t i = 0; i < c.scenario.board.size(); i++)
            card.board_faults[i] = c.scenario.board[i];
        attach_identified(card);
        run_board_check();
        probe_after_test();
        explain_evidence();
        // This and the count below are assertions that end the test, since the lines after them
        // index the choices and then the faults.
        ASSERT_GE(explanation.select.choices, 1);
        const SelectChoice& best = explanation.select.choice[0];
        ASSERT_EQ(best.faults, c.faults.size());
        for (size_t i = 0; i < c.faults.size(); i++) {
            EXPECT_EQ(best.fault[i].kind, c.faults[i].kind) << i;
            EXPECT_EQ(best.fault[i].a, c.faults[i].a) << i;
            EXPECT_EQ(best.fault[i].b, c.faults[i].b) << i;
        }
        EXPECT_EQ(best.floats, c.floats);
    }
}

TEST(Explain, AHealthyCardNeedsNoFault) {
    explain(Scenario{}, 0);
    EXPECT_EQ(explanation.data.bus.kind, LINES_OK);
    EXPECT_EQ(explanation.select.choices, 0);
    EXPECT_EQ(explanation.address.shared_lines, 0u);
    // The loop takes in the empty positions too: a position without a chip must not be explained
    // as a faulty one.
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        EXPECT_EQ(explanation.data.chip[bank].kind, LINES_OK);
        EXPECT_EQ(explanation.address.chip_lines[bank], 0u);
    }
}

}  // namespace
