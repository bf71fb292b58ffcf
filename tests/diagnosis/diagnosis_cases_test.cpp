// The diagnosis on the simulated card, case by case in one table, each case
// a fault the card is given (or evidence a test leaves) and what the
// diagnosis must make of it: every fault of each layer's catalogue is
// found again from the probes it leaves; a page-register bit stuck each way
// predicts, and is named with, its own direction; the limit of wrong bytes
// below which a bank has a bad cell; the data-line probe's bytes; a window
// of an address line while a pass wrote, which only the byte the previous
// pass left tells apart; banks whose pages a bank bit sends to other chips;
// a short beside a chip enable always active, which only the check's bytes
// show; the absent positions' byte read through an always-active chip's
// own stuck pins.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "card/card.h"
#include "diagnosis/cells.h"
#include "diagnosis/data_line_catalogue.h"
#include "diagnosis/explanation.h"
#include "diagnosis/select_catalogue.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "report/bank_rows.h"
#include "report/card_lines.h"
#include "tests/diagnosis_evidence.h"

namespace {

// How much of the test a case runs before the diagnosis: only the probes
// that follow a failed test (the banks it names failed), the card-wide
// check and the probes, the whole test, or nothing (the case sets the
// evidence itself).
enum CaseRun { PROBES, CHECK_AND_PROBES, WHOLE_TEST, EVIDENCE_ONLY };

struct DiagnosisCase {
    std::string name;
    uint8_t banks;
    std::vector<SimBoardFault> board;
    std::vector<std::pair<int, SimFault>> chips;
    CaseRun run;
    std::function<void()> evidence;  // EVIDENCE_ONLY: sets the records and the evidence
    std::function<void(const std::string& card_lines)> expect;
    int runs = 1;  // WHOLE_TEST: the runs of the test
};

SimBoardFault board_fault(SimBoardFaultKind kind, int a, int b, bool high) {
    return SimBoardFault{kind, (uint8_t)a, (uint8_t)b, high, 0, 0};
}

// The card lines the report prints for the explanation.
std::string card_lines() {
    testing::internal::CaptureStdout();
    report_card_lines();
    return testing::internal::GetCapturedStdout();
}

// The diagnosis row the report prints for one bank.
std::string bank_row(int bank) {
    testing::internal::CaptureStdout();
    report_bank_diagnosis(bank);
    return testing::internal::GetCapturedStdout();
}

void diagnose(const DiagnosisCase& c) {
    SimCardConfig card = test_card(c.banks);
    for (size_t i = 0; i < c.board.size(); i++) card.board_faults[i] = c.board[i];
    for (const auto& chip : c.chips) card.faults[chip.first] = chip.second;
    attach_identified(card);
    if (c.run == WHOLE_TEST) {
        ASSERT_GT(test_run_all((int16_t)c.runs), 0);
    } else if (c.run == EVIDENCE_ONLY) {
        c.evidence();
    } else {
        if (c.run == CHECK_AND_PROBES)
            run_board_check();
        else
            fail_own_tests(c.banks);
        probe_after_test();
    }
    explain_evidence();
}

bool same_line_fault(const LineFault& a, const LineFault& b) {
    if (a.kind != b.kind) return false;
    if (a.kind == LINES_STUCK) return a.high == b.high && a.low == b.low;
    if (a.kind == LINES_BRIDGED) return a.a == b.a && a.b == b.b && a.wired_or == b.wired_or;
    return true;
}

// The data-line catalogue, each entry injected on the shared lines of four
// banks: the data-line stage finds that entry.
void add_data_line_catalogue(std::vector<DiagnosisCase>& cases) {
    for (const LineFault& f : DATA_LINE_CATALOGUE) {
        DiagnosisCase c;
        c.banks = 0x0F;
        c.run = PROBES;
        if (f.kind == LINES_STUCK) {
            int line = __builtin_ctz(f.high | f.low);
            c.board = {board_fault(SIM_BOARD_DATA_BIT, line, 0, f.high != 0)};
            c.name = "data-line catalogue: D" + std::to_string(line) + (f.high ? " high" : " low");
        } else if (f.kind == LINES_BRIDGED) {
            c.board = {board_fault(SIM_BOARD_DATA_BRIDGE, f.a, f.b, f.wired_or != 0)};
            c.name = "data-line catalogue: D" + std::to_string(f.a) + " and D" +
                     std::to_string(f.b) + (f.wired_or ? " OR" : " AND");
        } else {
            c.name = "data-line catalogue: none";
        }
        LineFault want = f;
        c.expect = [want](const std::string&) {
            EXPECT_TRUE(same_line_fault(explanation.data.bus, want))
                << "found kind " << (int)explanation.data.bus.kind << " high "
                << (int)explanation.data.bus.high << " low " << (int)explanation.data.bus.low
                << " lines " << (int)explanation.data.bus.a << "," << (int)explanation.data.bus.b;
        };
        cases.push_back(c);
    }
}

SimBoardFault as_board_fault(const SelectFault& f) {
    switch (f.kind) {
        case SELECT_CE_ACTIVE:
            return board_fault(SIM_BOARD_CE_ACTIVE, f.a, 0, false);
        case SELECT_CE_SHORT:
            return board_fault(SIM_BOARD_CE_SHORT, f.a, f.b, false);
        case SELECT_PAGE_BIT:
            return board_fault(SIM_BOARD_PAGE_BIT, f.a, 0, f.high != 0);
        default:
            return board_fault(SIM_BOARD_PAGE_BRIDGE, f.a, f.b, f.high != 0);
    }
}

bool same_select_fault(const SelectFault& a, const SelectFault& b) {
    return a.kind == b.kind && a.a == b.a && a.b == b.b && a.high == b.high;
}

// The likeliest bank-selection choice is `want`, one fault.
void expect_best_choice(const SelectFault& want, const std::string& lines) {
    ASSERT_GE(explanation.select.choices, 1) << lines;
    const SelectChoice& best = explanation.select.choice[0];
    ASSERT_EQ(best.faults, 1) << lines;
    EXPECT_TRUE(same_select_fault(best.fault[0], want))
        << lines << "found kind " << (int)best.fault[0].kind << " " << (int)best.fault[0].a << " "
        << (int)best.fault[0].b << " " << (int)best.fault[0].high;
}

// A bridge of a bank bit with bit 1-4 of the page through an AND, which
// the card-wide walk reads like the bank bit stuck and like its bridge with
// bit 0: the three are kept as choices of one size, that one last.
bool walk_cannot_tell(const SelectFault& f) {
    return f.kind == SELECT_PAGE_BRIDGE && f.a > 0 && f.a < PAGE_REG_FIRST_BANK_BIT && !f.high;
}

// The bank-selection catalogue, each entry injected on eight banks: the
// bank-selection stage names it (among the choices of the same size where
// the card cannot tell them apart).
void add_select_catalogue(std::vector<DiagnosisCase>& cases) {
    for (const SelectFault& f : SELECT_CATALOGUE) {
        if (walk_cannot_tell(f)) continue;
        DiagnosisCase c;
        c.banks = 0xFF;
        // A bridge of a bank bit with a bit of the page within the bank
        // fails the banks' own tests (two of a bank's pages are one cell);
        // the others leave them passing, for the card-wide check to see.
        c.run = f.kind == SELECT_PAGE_BRIDGE && f.a < PAGE_REG_FIRST_BANK_BIT ? PROBES
                                                                              : CHECK_AND_PROBES;
        c.board = {as_board_fault(f)};
        c.name = "bank-selection catalogue: kind " + std::to_string(f.kind) + " " +
                 std::to_string(f.a) + " " + std::to_string(f.b) + " " + std::to_string(f.high);
        SelectFault want = f;
        c.expect = [want](const std::string& lines) {
            bool found = false;
            for (int i = 0; i < explanation.select.choices; i++) {
                const SelectChoice& choice = explanation.select.choice[i];
                found = found || (choice.faults == 1 && same_select_fault(choice.fault[0], want));
            }
            EXPECT_TRUE(found) << lines;
        };
        cases.push_back(c);
    }
}

std::vector<DiagnosisCase> diagnosis_cases() {
    std::vector<DiagnosisCase> cases;
    add_data_line_catalogue(cases);
    add_select_catalogue(cases);
    // A bank bit stuck one way sends the banks with it the other way to
    // empty positions, the other way the absent banks' pages to fitted
    // ones: the prediction and the words go by its direction.
    for (int high = 0; high < 2; high++) {
        DiagnosisCase c;
        c.name = std::string("page-register bit 6 stuck ") + (high ? "high" : "low") +
                 " with banks 0, 1 and 4 fitted";
        c.banks = 0x13;
        c.run = CHECK_AND_PROBES;
        c.board = {board_fault(SIM_BOARD_PAGE_BIT, 6, 0, high)};
        c.expect = [high](const std::string& lines) {
            ASSERT_GE(explanation.select.choices, 1) << lines;
            const SelectChoice& best = explanation.select.choice[0];
            ASSERT_EQ(best.faults, 1) << lines;
            EXPECT_EQ(best.fault[0].kind, SELECT_PAGE_BIT) << lines;
            EXPECT_EQ(best.fault[0].a, 6) << lines;
            EXPECT_EQ(best.fault[0].high, high) << lines;
            EXPECT_EQ(best.floats, high ? 0x13 : 0x00) << lines;
            EXPECT_NE(lines.find(high ? "banks with it clear decode to empty positions"
                                      : "the pages of absent banks reach fitted ones"),
                      std::string::npos)
                << lines;
        };
        cases.push_back(c);
    }
    // A bank bit stuck low sends the banks with it set to the chips of the
    // banks without it: those banks' own chips were never reached, and
    // their rows say so instead of naming them.
    {
        DiagnosisCase c;
        c.name = "page-register bit 6 stuck low with banks 0-3 fitted";
        c.banks = 0x0F;
        c.run = CHECK_AND_PROBES;
        c.board = {board_fault(SIM_BOARD_PAGE_BIT, 6, 0, false)};
        c.expect = [](const std::string& lines) {
            const ElsewhereFindings& x = explanation.elsewhere;
            EXPECT_EQ(x.banks, 0x0C) << lines;
            for (int bank = 0; bank < 4; bank++) {
                SCOPED_TRACE(bank);
                bool sent = bank >= 2;
                EXPECT_EQ(x.own_pages[bank], sent ? 0u : 0xFFFFFFFFu);
                EXPECT_EQ(x.sent_pages[bank], sent ? 0xFFFFFFFFu : 0u);
                EXPECT_EQ(x.chips[bank], sent ? 1u << (bank - 2) : 0u);
            }
            EXPECT_NE(bank_row(2).find("sends its pages to U2: U4 was never tested"),
                      std::string::npos)
                << bank_row(2);
        };
        cases.push_back(c);
    }
    // The same with U2's D0 stuck high: bank 2's probe reaches U2 and reads
    // what U2's own did, one fault of U2's pins and not a second of U4's,
    // which only the bank bit explains (a short of U3's and U5's CE would
    // explain the meeting of banks 1 and 3 as well).
    {
        SimFault stuck = chip_fault(SIM_FAULT_STUCK_HIGH);
        stuck.mask = 0x01;
        DiagnosisCase c;
        c.name = "page-register bit 6 stuck low with banks 0-3 fitted, U2's D0 stuck high";
        c.banks = 0x0F;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BIT, 6, 0, false)};
        c.chips = {{0, stuck}};
        c.expect = [](const std::string& lines) {
            expect_best_choice(SelectFault{SELECT_PAGE_BIT, 6, 0, 0}, lines);
            EXPECT_EQ(explanation.elsewhere.banks, 0x0C) << lines;
            EXPECT_NE(bank_row(2).find("U4 was never tested"), std::string::npos) << bank_row(2);
        };
        cases.push_back(c);
    }
    // Bank bits 2 and 6 bridged through an OR, banks 0 and 1 alone: the
    // pages with bit 2 set decode to empty positions, the probe's page
    // among them. The walk reads it like bit 6 stuck or bridged with any
    // lower bit; the bank tests' wrong pages choose bit 2.
    {
        DiagnosisCase c;
        c.name = "page-register bits 2 and 6 bridged (OR), banks 0 and 1";
        c.banks = 0x03;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 2, 6, true)};
        c.expect = [](const std::string& lines) {
            expect_best_choice(SelectFault{SELECT_PAGE_BRIDGE, 2, 6, 1}, lines);
            EXPECT_EQ(explanation.elsewhere.floating, 0x03) << lines;
            EXPECT_EQ(explanation.elsewhere.empty_pages[0], 0xF0F0F0F0u);
            EXPECT_NE(bank_row(0).find("16 of its pages decode to an empty position"),
                      std::string::npos)
                << bank_row(0);
        };
        cases.push_back(c);
    }
    // Bank bits 2 and 6 bridged through an AND on banks 0-3: in banks 0 and
    // 1 the pages with bit 2 set are one cell with those without, which
    // read wrong; banks 2 and 3 send the pages without it to U2 and U3. The
    // walk's bytes there are bank 2's and 3's, which hide the alias the
    // walk would show, so it reads like bit 6 stuck low: the bank tests'
    // wrong pages name the bridge first.
    {
        DiagnosisCase c;
        c.name = "page-register bits 2 and 6 bridged (AND), banks 0-3";
        c.banks = 0x0F;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 2, 6, false)};
        c.expect = [](const std::string& lines) {
            expect_best_choice(SelectFault{SELECT_PAGE_BRIDGE, 2, 6, 0}, lines);
        };
        cases.push_back(c);
    }
    // Bank bits 1 and 6 bridged through an OR send bank 0's pages with bit 1
    // set to U4, whose own stuck pins fail them: they are U4's, not U2's;
    // U4's own bank reaches U4 and names its pins.
    {
        SimFault stuck = chip_fault(SIM_FAULT_STUCK_HIGH);
        stuck.mask = 0x2A;
        DiagnosisCase c;
        c.name = "page-register bits 1 and 6 bridged (OR), U4's D5 D3 D1 stuck high";
        c.banks = 0xFF;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 1, 6, true)};
        c.chips = {{2, stuck}};
        c.expect = [](const std::string& lines) {
            const ElsewhereFindings& x = explanation.elsewhere;
            EXPECT_TRUE(x.banks & 0x01) << lines;
            EXPECT_FALSE(x.banks & 0x04) << lines;
            EXPECT_EQ(x.own_pages[0], 0x33333333u);
            EXPECT_EQ(x.sent_pages[0], 0xCCCCCCCCu);
            EXPECT_EQ(x.chips[0], 0x04);
            std::string row = bank_row(0);
            EXPECT_NE(row.find("sends 16 of its pages to U4: what went wrong there is U4's"),
                      std::string::npos)
                << row;
            EXPECT_EQ(row.find("U2 only"), std::string::npos) << row;
        };
        cases.push_back(c);
    }
    // Bank bits 1 and 7 bridged through an AND, bank 7 not fitted: bit 1
    // reads 0 in every fitted bank, which the bridge explains; it is not a
    // page-register bit stuck as well, and U4's bad cell behind it is found
    // as behind a shared line.
    {
        SimFault cell = chip_fault(SIM_FAULT_CELL_HIGH);
        cell.mask = 0x80;
        cell.addr = 4 * PAGE_SIZE + 0x06F6;
        DiagnosisCase c;
        c.name = "page-register bits 1 and 7 bridged (AND), banks 0-2, a cell of U4";
        c.banks = 0x07;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 1, 7, false)};
        c.chips = {{2, cell}};
        c.expect = [](const std::string& lines) {
            ASSERT_GE(explanation.select.choices, 1) << lines;
            EXPECT_EQ(explanation.select.choice[0].fault[0].kind, SELECT_PAGE_BRIDGE) << lines;
            EXPECT_EQ(explanation.address.shared_lines, 0u) << lines;
            EXPECT_EQ(explanation.address.selected_lines, 1u << (CHIP_FIRST_PAGE_LINE + 1));
            EXPECT_EQ(lines.find("page-register bit 1 stuck"), std::string::npos) << lines;
            ASSERT_TRUE((explanation.cells_behind.banks >> 2) & 1) << lines;
            EXPECT_EQ(explanation.cells_behind.cell[2].page, 2 * 32 + 4);
            EXPECT_EQ(explanation.cells_behind.cell[2].offset, 0x06F6);
        };
        cases.push_back(c);
    }
    // U3's CE always active and one of its address lines stuck high: every
    // bank's cycles reach U3 as well, so the walk finds lines aliased in
    // every bank (with two banks, the same in both). That is U3's one line,
    // neither the shared lines nor a line of each chip.
    for (auto banks_line : {std::pair<int, int>{0x03, 0}, std::pair<int, int>{0x3F, 9}}) {
        SimFault line = chip_fault(SIM_FAULT_ADDR_HIGH);
        line.line = (uint8_t)banks_line.second;
        DiagnosisCase c;
        c.name = "U3's CE always active and its A" + std::to_string(banks_line.second) +
                 " stuck high, banks " + std::to_string(banks_line.first);
        c.banks = (uint8_t)banks_line.first;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_CE_ACTIVE, 1, 0, false)};
        c.chips = {{1, line}};
        uint32_t want = 1u << banks_line.second;
        c.expect = [want](const std::string& lines) {
            ASSERT_EQ(select_always_active_chip(explanation.select), 1) << lines;
            EXPECT_EQ(explanation.address.shared_lines, 0u) << lines;
            EXPECT_EQ(explanation.address.chip_lines[1], want) << lines;
            for (int bank = 0; bank < BANK_COUNT; bank++)
                if (bank != 1) {
                    EXPECT_EQ(explanation.address.chip_lines[bank], 0u) << bank;
                }
        };
        cases.push_back(c);
    }
    // Bank bits 4 and 5 bridged through an OR send bank 0's pages 16-31 to
    // U3, and U2 does not drive: its pages 0-15 reach U2 alone, where the
    // bridge leaves them right, and read 0xFF. That is U2's own, not the
    // card line above's.
    {
        DiagnosisCase c;
        c.name = "page-register bits 4 and 5 bridged (OR), U2 does not drive";
        c.banks = 0xFF;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 4, 5, true)};
        c.chips = {{0, chip_fault(SIM_FAULT_FLOAT)}};
        c.expect = [](const std::string& lines) {
            EXPECT_EQ(explanation.elsewhere.own_wrong, 0x01) << lines;
            EXPECT_NE(bank_row(0).find("reads always 0xFF"), std::string::npos) << bank_row(0);
        };
        cases.push_back(c);
    }
    // Bank bits 1 and 6 bridged through an OR make bank 3's pages with bit 1
    // clear one cell with those with it set; a cell of U5 at page 22 that a
    // write of 1 turns fails a fill pass, which the alias cannot spoil,
    // under page 20, which is one cell with page 22: it is named at 22.
    {
        SimFault disturb = chip_fault(SIM_FAULT_WRITE_DISTURB);
        disturb.addr = 0x58CBB;
        disturb.mask = 0x20;
        disturb.held = true;
        DiagnosisCase c;
        c.name = "page-register bits 1 and 6 bridged (OR), a cell of U5 behind it";
        c.banks = 0x0F;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_PAGE_BRIDGE, 1, 6, true)};
        c.chips = {{3, disturb}};
        c.expect = [](const std::string& lines) {
            ASSERT_TRUE((explanation.cells_behind.banks >> 3) & 1) << lines;
            EXPECT_EQ(explanation.cells_behind.cell[3].page, 3 * 32 + 22);
            EXPECT_EQ(explanation.cells_behind.cell[3].offset, 0x0CBB);
        };
        cases.push_back(c);
    }
    // U6's CE always active and the shared A10 stuck low: every bank reads
    // the alias of both chips it reaches, as many bytes wrong as U6's own
    // bank, so the line is the shared one, not U6's.
    {
        DiagnosisCase c;
        c.name = "U6's CE always active and the shared A10 stuck low";
        c.banks = 0x33;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_CE_ACTIVE, 4, 0, false),
                   board_fault(SIM_BOARD_ADDR_BIT, 10, 0, false)};
        c.expect = [](const std::string& lines) {
            ASSERT_EQ(select_always_active_chip(explanation.select), 4) << lines;
            EXPECT_EQ(explanation.address.shared_lines, 1u << 10) << lines;
            EXPECT_EQ(explanation.address.chip_lines[4], 0u) << lines;
        };
        cases.push_back(c);
    }
    // A chip enable always active over its own chip's stuck pins: every
    // absent position's byte goes to that chip and reads back through its
    // pins, the same byte everywhere but not the one written. That chip's
    // CE, not a bank-mask bit of each absent position.
    for (auto banks_chip_pins :
         {std::vector<int>{0x59, 4, 0x01}, std::vector<int>{0xD5, 6, 0x08}}) {
        SimFault stuck = chip_fault(SIM_FAULT_STUCK_HIGH);
        stuck.mask = (uint8_t)banks_chip_pins[2];
        int chip = banks_chip_pins[1];
        DiagnosisCase c;
        c.name = "CE of bank " + std::to_string(chip) + " always active over its own pins stuck " +
                 "high, banks " + std::to_string(banks_chip_pins[0]);
        c.banks = (uint8_t)banks_chip_pins[0];
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_CE_ACTIVE, chip, 0, false)};
        c.chips = {{chip, stuck}};
        c.expect = [chip](const std::string& lines) {
            EXPECT_EQ(select_always_active_chip(explanation.select), chip) << lines;
            EXPECT_EQ(lines.find("bank-mask bit"), std::string::npos) << lines;
        };
        cases.push_back(c);
    }
    // A chip enable always active and a short of two others: the always
    // active chip meets every bank, so the meetings need no short, but the
    // shorted banks read the signature the other of them wrote ANDed with
    // the last bank's, which only both faults make them read.
    for (auto faults : {std::vector<int>{4, 2, 7}, std::vector<int>{5, 1, 2}}) {
        DiagnosisCase c;
        c.name = "CE of bank " + std::to_string(faults[0]) + " always active, banks " +
                 std::to_string(faults[1]) + " and " + std::to_string(faults[2]) + " shorted";
        c.banks = 0xFF;
        c.run = WHOLE_TEST;
        c.board = {board_fault(SIM_BOARD_CE_ACTIVE, faults[0], 0, false),
                   board_fault(SIM_BOARD_CE_SHORT, faults[1], faults[2], false)};
        c.expect = [faults](const std::string& lines) {
            ASSERT_GE(explanation.select.choices, 1) << lines;
            const SelectChoice& first = explanation.select.choice[0];
            ASSERT_EQ(first.faults, 2) << lines;
            EXPECT_TRUE(same_select_fault(first.fault[0],
                                          SelectFault{SELECT_CE_ACTIVE, (uint8_t)faults[0], 0, 0}))
                << lines;
            EXPECT_TRUE(same_select_fault(
                first.fault[1],
                SelectFault{SELECT_CE_SHORT, (uint8_t)faults[1], (uint8_t)faults[2], 0}))
                << lines;
        };
        cases.push_back(c);
    }
    // U3 holding the bus while run 2's 0x00 pass wrote its pages 12-31 (and
    // right again when they were read): those pages kept the bytes the
    // address-XOR-data pass of run 1 left, the writes lost.
    {
        SimFault dead = chip_fault(SIM_FAULT_DEAD);
        dead.at_pages = 1026;
        dead.until_pages = 1045;
        DiagnosisCase c;
        c.name = "U3 holding the bus while run 2's 0x00 pass wrote bank 1";
        c.banks = 0x03;
        c.run = WHOLE_TEST;
        c.runs = 3;
        c.chips = {{1, dead}};
        c.expect = [](const std::string&) {
            ASSERT_TRUE((explanation.windows.intermittent >> 1) & 1);
            const WindowFinding& w = explanation.windows.bank[1];
            EXPECT_EQ(w.kind, WINDOW_WRITES_LOST);
            EXPECT_EQ(w.last_run, 1);
            EXPECT_EQ(w.run, 2);
            EXPECT_EQ(w.pass, 0);
        };
        cases.push_back(c);
    }
    // The limit of a bad cell: fewer wrong bytes than LINE_FAULT_ERRORS, at
    // more than one address, are cells; that many are a line's.
    for (int32_t errors : {(int32_t)LINE_FAULT_ERRORS - 1, (int32_t)LINE_FAULT_ERRORS}) {
        DiagnosisCase c;
        c.name = std::to_string(errors) + " wrong bytes at several addresses";
        c.banks = 0x0F;
        c.run = EVIDENCE_ONLY;
        c.evidence = [errors] {
            chip_state[2] = CHIP_FAILED;
            bank_faults[2] = fault_record_masks(64, 0x0100, 0x00, 0x10, 0x00, 0x10, 0x10);
            bank_evidence[2].pass[0].count = errors;
            test_probe_data_lines();
        };
        c.expect = [errors](const std::string&) {
            EXPECT_EQ((explain_cells() >> 2) & 1, errors < LINE_FAULT_ERRORS);
            EXPECT_EQ((explanation.few_errors >> 2) & 1, errors < LINE_FAULT_ERRORS);
        };
        cases.push_back(c);
    }
    // The data-line probe sets each line alone, then clears each alone: a
    // healthy bank reads back every such byte, so that a line stuck, or two
    // lines bridged, show whichever way they go.
    {
        DiagnosisCase c;
        c.name = "the data-line probe of a healthy bank";
        c.banks = 0x01;
        c.run = EVIDENCE_ONLY;
        c.evidence = [] { test_probe_data_lines(); };
        c.expect = [](const std::string&) {
            const BankEvidence& e = bank_evidence[0];
            EXPECT_EQ(e.data_seen, DATA_RIGHT);
            for (int line = 0; line < 8; line++) {
                bool alone_high = false, alone_low = false;
                for (uint8_t read : e.probe_reads) {
                    alone_high = alone_high || read == (uint8_t)(1u << line);
                    alone_low = alone_low || read == (uint8_t) ~(1u << line);
                }
                EXPECT_TRUE(alone_high && alone_low) << "D" << line;
            }
        };
        cases.push_back(c);
    }
    // A9 stuck high while bank 1's 0x55 pass wrote: the cells with A9
    // clear kept the 0xFF pass's byte. That byte, and no other pass's, is
    // what tells the line from a chip holding the bus.
    {
        SimFault f = chip_fault(SIM_FAULT_ADDR_HIGH);
        f.line = 9;
        f.at_pages = 5 + 320 + 2 * 64 + 1;
        f.until_pages = f.at_pages + 31;
        DiagnosisCase c;
        c.name = "A9 of U3 stuck high while the 0x55 pass wrote bank 1";
        c.banks = 0x03;
        c.run = WHOLE_TEST;
        c.chips = {{1, f}};
        c.expect = [](const std::string&) {
            ASSERT_TRUE((explanation.windows.intermittent >> 1) & 1);
            const WindowFinding& w = explanation.windows.bank[1];
            EXPECT_EQ(w.kind, WINDOW_ADDRESS_LINE);
            EXPECT_EQ(w.line, 9);
            EXPECT_EQ(w.pass, 2);
            EXPECT_EQ(w.run, 1);
        };
        cases.push_back(c);
    }
    return cases;
}

// Each layer's catalogue holds every fault of its kinds the card's lines
// allow, once: a line stuck either way or two bridged either way of the
// eight data lines; a chip enable always active or two shorted of the eight
// banks, a bank bit stuck either way, a bank bit bridged either way with
// any lower bit of the page register.
TEST(DiagnosisCases, EachCatalogueHoldsEveryFaultOfItsKinds) {
    std::vector<LineFault> data;
    for (int a = 0; a < 8; a++)
        for (int high = 0; high < 2; high++)
            data.push_back(
                LineFault{LINES_STUCK, (uint8_t)(high << a), (uint8_t)(!high << a), 0, 0, 0});
    for (int a = 0; a < 8; a++)
        for (int b = a + 1; b < 8; b++)
            for (int wired_or = 0; wired_or < 2; wired_or++)
                data.push_back(
                    LineFault{LINES_BRIDGED, 0, 0, (uint8_t)a, (uint8_t)b, (uint8_t)wired_or});
    data.push_back(LineFault{LINES_OK, 0, 0, 0, 0, 0});
    EXPECT_EQ(data.size(), (size_t)DATA_LINE_CANDIDATES);
    for (const LineFault& want : data) {
        int found = 0;
        for (const LineFault& f : DATA_LINE_CATALOGUE) found += same_line_fault(f, want);
        EXPECT_EQ(found, 1) << (int)want.kind << " " << (int)want.high << " " << (int)want.low
                            << " " << (int)want.a << " " << (int)want.b;
    }
    std::vector<SelectFault> select;
    for (int a = 0; a < BANK_COUNT; a++)
        select.push_back(SelectFault{SELECT_CE_ACTIVE, (uint8_t)a, 0, 0});
    for (int a = 0; a < BANK_COUNT; a++)
        for (int b = a + 1; b < BANK_COUNT; b++)
            select.push_back(SelectFault{SELECT_CE_SHORT, (uint8_t)a, (uint8_t)b, 0});
    for (int bit = PAGE_REG_FIRST_BANK_BIT; bit < 8; bit++)
        for (int high = 0; high < 2; high++) {
            select.push_back(SelectFault{SELECT_PAGE_BIT, (uint8_t)bit, 0, (uint8_t)high});
            for (int low = 0; low < bit; low++)
                select.push_back(
                    SelectFault{SELECT_PAGE_BRIDGE, (uint8_t)low, (uint8_t)bit, (uint8_t)high});
        }
    EXPECT_EQ(select.size(), (size_t)SELECT_CANDIDATES);
    for (const SelectFault& want : select) {
        int found = 0;
        for (const SelectFault& f : SELECT_CATALOGUE) found += same_select_fault(f, want);
        EXPECT_EQ(found, 1) << (int)want.kind << " " << (int)want.a << " " << (int)want.b << " "
                            << (int)want.high;
    }
}

TEST(DiagnosisCases, EachFaultIsNamedFromWhatItLeaves) {
    for (const DiagnosisCase& c : diagnosis_cases()) {
        SCOPED_TRACE(c.name);
        diagnose(c);
        c.expect(card_lines());
    }
}

}  // namespace
