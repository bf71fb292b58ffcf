// The closer look at a bank's first wrong byte of the thorough test: one
// table of chip faults, each with the first wrong read the march made of
// it, against what the check makes of it (its kind, the cell's bits, the
// other cell and how it acts), for every kind of finding.
#include "memtest/thorough_check.h"

#include <gtest/gtest.h>

#include <cstring>

#include "card/card.h"
#include "memtest/test_state.h"
#include "memtest/thorough.h"
#include "platform/platform.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "tests/param_names.h"
#include "tests/program_pc.h"

namespace {

// Bank 1's bytes: page within the bank x 16384 + offset.
SimFault check_cell_fault(SimFaultKind kind, uint32_t addr, int bit) {
    SimFault f = chip_fault(kind);
    f.addr = addr;
    f.mask = (uint8_t)(1u << bit);
    return f;
}

SimFault check_coupled(SimFaultKind kind, uint32_t aggr, int abit, uint32_t victim, int vbit) {
    SimFault f = check_cell_fault(kind, aggr, abit);
    f.victim = victim;
    f.victim_mask = (uint8_t)(1u << vbit);
    return f;
}

SimFault check_with(SimFault f, bool rising, bool state, bool forced, bool held = false,
                    bool by_read = false) {
    f.rising = rising;
    f.state = state;
    f.forced = forced;
    f.held = held;
    f.by_read = by_read;
    return f;
}

SimFault check_leak(uint32_t addr, int bit, uint32_t ms) {
    SimFault f = check_cell_fault(SIM_FAULT_LEAK, addr, bit);
    f.accesses = ms;
    return f;
}

SimFault check_open_line(uint8_t line) {
    SimFault f = chip_fault(SIM_FAULT_ADDR);
    f.line = line;
    return f;
}

// The march's first wrong read of bank 1 (absolute page), and the finding.
struct CheckCase {
    const char* name;
    SimFault fault;
    uint16_t page, offset;
    uint8_t expected, read;
    uint8_t element, after_pause;
    // What the check makes of it.
    uint8_t kind, bits;
    uint16_t aggr_page, aggr_offset;
    uint8_t aggr_bit, trigger, inverts, forced;
};

const CheckCase CHECK_CASES[] = {
    {"a bit stuck at 1", check_cell_fault(SIM_FAULT_CELL_HIGH, 0x1234, 3), 32, 0x1234, 0x00, 0x08,
     1, 1, THOROUGH_BAD_CELL, 0x08, 0, 0, 0, 0, 0, 0},
    {"a cell that gives back the previous read", check_cell_fault(SIM_FAULT_STUCK_OPEN, 0x1234, 0),
     32, 0x1234, 0x00, 0x0F, 4, 0, THOROUGH_STUCK_OPEN, 0xFF, 0, 0, 0, 0, 0, 0},
    {"a leaking 1 over the pause and the sweeps", check_leak(0x0100, 4, 600), 32, 0x0100, 0xFF,
     0xEF, 2, 1, THOROUGH_RETENTION, 0x10, 0, 0, 0, 0, 0, 0},
    {"inversion from below",
     check_with(check_coupled(SIM_FAULT_CF_INVERT, 0x0234, 0, 0x4234, 0), 1, 0, 0), 33, 0x0234,
     0x00, 0x01, 1, 1, THOROUGH_COUPLING, 0x01, 32, 0x0234, 0, TRIGGER_RISES, 1, 0},
    {"idempotent from below, to 1",
     check_with(check_coupled(SIM_FAULT_CF_IDEMPOTENT, 0x0234, 0, 0x4234, 0), 1, 0, 1), 33, 0x0234,
     0x00, 0x01, 1, 1, THOROUGH_COUPLING, 0x01, 32, 0x0234, 0, TRIGGER_RISES, 0, 0x01},
    {"state from above: held at 0 while 1",
     check_with(check_coupled(SIM_FAULT_CF_STATE, 0x4234, 0, 0x0234, 0), 0, 1, 0), 32, 0x0234, 0xFF,
     0xFE, 2, 1, THOROUGH_COUPLING, 0x01, 33, 0x0234, 0, TRIGGER_HOLDS_1, 0, 0x00},
    {"idempotent within a byte: D1 falling sets D3",
     check_with(check_coupled(SIM_FAULT_CF_IDEMPOTENT, 0x1234, 1, 0x1234, 3), 0, 0, 1), 32, 0x1234,
     0x00, 0x08, 1, 1, THOROUGH_COUPLING, 0x08, 32, 0x1234, 1, TRIGGER_FALLS, 0, 0x08},
    {"two addresses one cell: A3 open", check_open_line(3), 32, 0x0008, 0x00, 0xFF, 2, 1,
     THOROUGH_SHARED_CELL, 0xFF, 32, 0x0000, 0, 0, 0, 0},
    {"a write of the value it holds turns it",
     check_with(check_cell_fault(SIM_FAULT_WRITE_DISTURB, 0x1234, 5), 0, 0, 0, true), 32, 0x1234,
     0xFF, 0xDF, 2, 1, THOROUGH_WRITE_DISTURB, 0x20, 0, 0, 0, 0, 0, 0},
    {"a read turns it, the read right",
     check_with(check_cell_fault(SIM_FAULT_DECEPTIVE_READ, 0x1234, 5), 0, 0, 0, false), 32, 0x1234,
     0x00, 0x20, 3, 0, THOROUGH_READ_DISTURB, 0x20, 0, 0, 0, 0, 0, 0},
    {"a read of another cell turns it",
     check_with(check_coupled(SIM_FAULT_CF_DISTURB, 0x0234, 0, 0x4234, 0), 0, 1, 0, false, true),
     33, 0x0234, 0x00, 0x01, 1, 1, THOROUGH_DISTURBED, 0x01, 0, 0, 0, 0, 0, 0},
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

// The card with `fault` in bank 1, every byte of the bank as the march
// leaves it, and the thorough test's record of two banks.
void attach_checked(const SimFault& fault, const std::vector<SimScriptedKey>& keys = {}) {
    SimCardConfig card = test_card(0x03);
    card.faults[1] = fault;
    attach_program_pc(card, keys);
    simclock_reset();
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = card_find_frame();
    ASSERT_EQ(card_info.frame_seg, 0xD000);
    std::memset(simcard.mem[1], thorough_left_byte(), SIMCARD_BANK_SIZE);
    std::memset(&thorough, 0, sizeof thorough);
    thorough.banks = 0x03;
    thorough.pause_seconds = 1;
}

// The march's first wrong read, 40 timer ticks (2.2 s) after the element
// before it began.
ThoroughFinding& first_wrong_read(const CheckCase& c) {
    ThoroughFinding& f = thorough.found[1];
    f = ThoroughFinding{};
    f.errors = 1;
    f.valid = 1;
    f.page = c.page;
    f.offset = c.offset;
    f.expected = c.expected;
    f.read = c.read;
    f.bad_bits = (uint8_t)(c.expected ^ c.read);
    f.element = c.element;
    f.after_pause = c.after_pause;
    if (c.element) thorough.element_ticks[c.element - 1] = plat_ticks();
    f.found_ticks = plat_ticks() + 40;
    return f;
}

struct ThoroughCheck : testing::TestWithParam<CheckCase> {};

TEST_P(ThoroughCheck, MakesOfTheFirstWrongReadWhatTheFaultIs) {
    const CheckCase& c = GetParam();
    attach_checked(c.fault);
    ThoroughFinding& f = first_wrong_read(c);
    ASSERT_EQ(thorough_check_findings(), 0);
    EXPECT_EQ(f.kind, c.kind);
    EXPECT_EQ(f.bits, c.bits);
    if (c.kind == THOROUGH_COUPLING || c.kind == THOROUGH_SHARED_CELL) {
        EXPECT_EQ(f.aggr_page, c.aggr_page);
        EXPECT_EQ(f.aggr_offset, c.aggr_offset);
    }
    if (c.kind == THOROUGH_COUPLING) {
        EXPECT_EQ(f.aggr_bit, c.aggr_bit);
        EXPECT_EQ(f.trigger, c.trigger);
        EXPECT_EQ(f.inverts, c.inverts);
        if (!c.inverts) {
            EXPECT_EQ(f.forced, c.forced);
        }
    }
    if (c.kind == THOROUGH_RETENTION) {
        EXPECT_EQ(f.held_ticks, 40u);
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ThoroughCheck, testing::ValuesIn(CHECK_CASES),
                         named_case<CheckCase>);

// ESC during the check: -1 at the next poll, the finding left unchecked.
TEST(ThoroughCheckAbort, EscLeavesTheFindingUnchecked) {
    const CheckCase& c = CHECK_CASES[3];  // a search over the bank's pages, a key poll after each
    attach_checked(c.fault, {key_at(5, PC_KEY_ESC)});
    ThoroughFinding& f = first_wrong_read(c);
    EXPECT_EQ(thorough_check_findings(), -1);
    EXPECT_EQ(f.kind, THOROUGH_NOT_CHECKED);
}

}  // namespace
