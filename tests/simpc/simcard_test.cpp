// The simulated card: its register block, the page frame, empty sockets and
// each injected fault as the data bus shows it.
#include <gtest/gtest.h>

#include <set>

#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/clock.h"

namespace {

void attach(SimCardConfig cfg) {
    simbus_reset();
    simcard_attach(cfg);
}

void select(uint16_t base, uint8_t page) { simbus_port_write(base, page); }

TEST(CardDevice, RegisterBlockAnswersWithJunkInTheUndrivenBits) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.base = 0x218;
    cfg.hw_version = 0x12;
    cfg.build_id = 0x1A;
    cfg.bank_mask = 0xA5;
    cfg.dip_low = 0x04;
    cfg.dip_high = 0x01;
    attach(cfg);
    EXPECT_EQ(simbus_port_read(0x218 + 2), 0x1A);
    EXPECT_EQ(simbus_port_read(0x218 + 3), 0x00);
    EXPECT_EQ(simbus_port_read(0x218 + 4), 0xA5);
    EXPECT_EQ(simbus_port_read(0x218 + 5), 0x4B);
    EXPECT_EQ(simbus_port_read(0x218 + 6), 0x58);
    EXPECT_EQ(simbus_port_read(0x218 + 7), 0x12);
    EXPECT_EQ(simbus_port_read(0x218 + 8), 0xFF);
    std::set<uint8_t> high_nibbles, high_bits;
    for (int i = 0; i < 32; i++) {
        uint8_t r0 = simbus_port_read(0x218), r1 = simbus_port_read(0x219);
        EXPECT_EQ(r0 & 0x0F, 0x04);
        EXPECT_EQ(r1 & 0x03, 0x01);
        high_nibbles.insert(r0 & 0xF0);
        high_bits.insert(r1 & 0xFC);
    }
    EXPECT_GT(high_nibbles.size(), 4u);  // the masking is really needed
    EXPECT_GT(high_bits.size(), 4u);
}

TEST(CardDevice, PageRegisterSelectsWhatTheFrameShows) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.bank_mask = 0x81;
    cfg.frame_seg = 0xE000;
    attach(cfg);
    select(0x268, 255);  // last page of bank 7
    simbus_mem_write(0xE0000 + 0x3FFF, 0x42);
    select(0x268, 0);
    EXPECT_EQ(simbus_mem_read(0xE0000 + 0x3FFF), 0x00);
    simbus_mem_write(0xE0000, 0x11);
    select(0x268, 255);
    EXPECT_EQ(simbus_mem_read(0xE3FFF), 0x42);
    EXPECT_EQ(simcard_peek_bank(7, 31 * 16384 + 0x3FFF), 0x42);
    EXPECT_EQ(simcard_peek_bank(0, 0), 0x11);
    EXPECT_EQ(simcard.page_writes, 3u);
    EXPECT_EQ(simbus_mem_read(0xD0000), 0xFF);  // nothing at D000h
    simbus_port_write(0x268 + 1, 5);            // not a page register write
    EXPECT_EQ(simcard.page_writes, 3u);
}

TEST(CardDevice, AnEmptySocketFloatsHighAndKeepsNothing) {
    attach(SIMCARD_DEFAULTS);  // banks 0-3
    select(0x268, 4 * 32 + 3);
    simbus_mem_write(0xD0000 + 10, 0x00);
    EXPECT_EQ(simbus_mem_read(0xD0000 + 10), 0xFF);
}

TEST(CardDevice, WithoutAFrameNoMemoryIsDecoded) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.frame_seg = 0;
    attach(cfg);
    simbus_mem_write(0xD0000, 0xA5);
    EXPECT_EQ(simbus_mem_read(0xD0000), 0xFF);
    EXPECT_EQ(simbus_mem_read(0xE0000), 0xFF);
}

TEST(CardDevice, NoCardDecodesNothing) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.present = false;
    attach(cfg);
    EXPECT_EQ(simbus_port_read(0x268 + 5), 0xFF);
    EXPECT_EQ(simbus_mem_read(0xD0000), 0xFF);
}

// `arg` is whatever second number the kind takes: the address line, the
// victim address or the count of cycles.
SimFault chip_fault(SimFaultKind kind, uint8_t mask, uint32_t addr = 0, uint32_t arg = 0) {
    SimFault f = {};
    f.kind = kind;
    f.mask = mask;
    f.line = (uint8_t)arg;
    f.addr = addr;
    f.victim = arg;
    f.accesses = arg;
    return f;
}

SimFault bridge(SimFaultKind kind, uint8_t line, uint8_t line2) {
    SimFault f = chip_fault(kind, 0, 0, line);
    f.line2 = line2;
    return f;
}

// A coupling of bit `abit` at `aggr` to bit `vbit` at `victim`.
SimFault coupling(SimFaultKind kind, uint32_t aggr, int abit, uint32_t victim, int vbit,
                  bool rising_or_state, bool forced = false) {
    SimFault f = chip_fault(kind, (uint8_t)(1u << abit), aggr, victim);
    f.victim_mask = (uint8_t)(1u << vbit);
    f.rising = f.state = rising_or_state;
    f.forced = forced;
    return f;
}

struct FaultCase {
    const char* name;
    SimFault fault;
    uint8_t held;   // what the bank held at both bytes before
    uint32_t addr;  // inside bank 1, where the byte is written
    uint8_t written;
    uint32_t read_at;  // inside bank 1, where it is read back
    uint8_t expected;
};

TEST(CardDevice, FaultsShowOnTheDataBus) {
    const FaultCase cases[] = {
        {"float", chip_fault(SIM_FAULT_FLOAT, 0), 0, 0x100, 0x00, 0x100, 0xFF},
        {"dead", chip_fault(SIM_FAULT_DEAD, 0), 0, 0x100, 0xFF, 0x100, 0x00},
        {"stuck-high", chip_fault(SIM_FAULT_STUCK_HIGH, 0x81), 0, 0x100, 0x10, 0x100, 0x91},
        {"stuck-low", chip_fault(SIM_FAULT_STUCK_LOW, 0x0F), 0, 0x100, 0x5A, 0x100, 0x50},
        // address line 4 open: 0x1010 and 0x1000 are the same byte
        {"addr 4 aliases", chip_fault(SIM_FAULT_ADDR, 0, 0, 4), 0, 0x1010, 0x33, 0x1000, 0x33},
        {"addr 4 reads alias", chip_fault(SIM_FAULT_ADDR, 0, 0, 4), 0, 0x1000, 0x44, 0x1010, 0x44},
        // line 16 is a page-select line: page 4 of the bank reads page 0
        {"addr 16 across pages", chip_fault(SIM_FAULT_ADDR, 0, 0, 16), 0, 0x0123, 0x66, 0x10123,
         0x66},
        // address line 4 stuck high: 0x1000 is stored at 0x1010
        {"addr-high 4 aliases", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 4), 0, 0x1000, 0x33, 0x1010,
         0x33},
        {"addr-high 4 reads alias", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 4), 0, 0x1010, 0x44,
         0x1000, 0x44},
        {"addr-high 17 across pages", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 17), 0, 0x0123, 0x66,
         0x20123, 0x66},
        {"flip at its byte", chip_fault(SIM_FAULT_FLIP, 0x01, 0x4123), 0, 0x4123, 0x55, 0x4123,
         0x54},
        {"flip elsewhere", chip_fault(SIM_FAULT_FLIP, 0x01, 0x4123), 0, 0x4124, 0x55, 0x4124, 0x55},
        {"cell at 1", chip_fault(SIM_FAULT_CELL_HIGH, 0x04, 0x2345), 0, 0x2345, 0x00, 0x2345, 0x04},
        {"cell at 0", chip_fault(SIM_FAULT_CELL_LOW, 0x80, 0x2345), 0, 0x2345, 0xFF, 0x2345, 0x7F},
        {"cell elsewhere", chip_fault(SIM_FAULT_CELL_LOW, 0x80, 0x2345), 0, 0x2346, 0xFF, 0x2346,
         0xFF},
        {"cannot rise", chip_fault(SIM_FAULT_NO_RISE, 0x10, 0x100), 0x00, 0x100, 0xFF, 0x100, 0xEF},
        {"may fall", chip_fault(SIM_FAULT_NO_RISE, 0x10, 0x100), 0xFF, 0x100, 0x00, 0x100, 0x00},
        {"cannot fall", chip_fault(SIM_FAULT_NO_FALL, 0x02, 0x100), 0xFF, 0x100, 0x00, 0x100, 0x02},
        {"may rise", chip_fault(SIM_FAULT_NO_FALL, 0x02, 0x100), 0x00, 0x100, 0xFF, 0x100, 0xFF},
        // a write to the aggressor inverts the victim's bits, whatever was written
        {"couple victim", chip_fault(SIM_FAULT_COUPLE, 0x81, 0x100, 0x5000), 0x0F, 0x100, 0x12,
         0x5000, 0x8E},
        {"couple aggressor", chip_fault(SIM_FAULT_COUPLE, 0x81, 0x100, 0x5000), 0x0F, 0x100, 0x12,
         0x100, 0x12},
        {"couple other", chip_fault(SIM_FAULT_COUPLE, 0x81, 0x100, 0x5000), 0x0F, 0x101, 0x12,
         0x5000, 0x0F},
        // the read is the first cycle after the write: lost with 0 to spare, held with 1
        {"retention lost", chip_fault(SIM_FAULT_RETENTION, 0, 0x300, 0), 0, 0x300, 0x5A, 0x300,
         0xA5},
        {"retention held", chip_fault(SIM_FAULT_RETENTION, 0, 0x300, 1), 0, 0x300, 0x5A, 0x300,
         0x5A},
        // the aggressor's bit 0 rising (0x00 to 0x01) or falling acts on the victim's bit 3
        {"cf-invert rise", coupling(SIM_FAULT_CF_INVERT, 0x100, 0, 0x5000, 3, true), 0x00, 0x100,
         0x01, 0x5000, 0x08},
        {"cf-invert rise, not on a fall", coupling(SIM_FAULT_CF_INVERT, 0x100, 0, 0x5000, 3, true),
         0xFF, 0x100, 0xFE, 0x5000, 0xFF},
        {"cf-invert rise, not without a change",
         coupling(SIM_FAULT_CF_INVERT, 0x100, 0, 0x5000, 3, true), 0x01, 0x100, 0x01, 0x5000, 0x01},
        {"cf-invert fall", coupling(SIM_FAULT_CF_INVERT, 0x100, 0, 0x5000, 3, false), 0xFF, 0x100,
         0xFE, 0x5000, 0xF7},
        {"cf-invert within a byte", coupling(SIM_FAULT_CF_INVERT, 0x100, 0, 0x100, 1, true), 0x00,
         0x100, 0x01, 0x100, 0x03},
        {"cf-idem rise sets 1", coupling(SIM_FAULT_CF_IDEMPOTENT, 0x100, 0, 0x5000, 3, true, true),
         0x00, 0x100, 0x01, 0x5000, 0x08},
        {"cf-idem rise, already 1",
         coupling(SIM_FAULT_CF_IDEMPOTENT, 0x100, 0, 0x5000, 3, true, true), 0x08, 0x100, 0x09,
         0x5000, 0x08},
        {"cf-idem fall sets 0", coupling(SIM_FAULT_CF_IDEMPOTENT, 0x100, 0, 0x5000, 3, false), 0xFF,
         0x100, 0xFE, 0x5000, 0xF7},
        {"cf-idem within a byte, after the write",
         coupling(SIM_FAULT_CF_IDEMPOTENT, 0x100, 7, 0x100, 2, true), 0x00, 0x100, 0xFF, 0x100,
         0xFB},
        // while the aggressor's bit 0 holds 0 (as it does), a write of the victim cannot set bit 3
        {"cf-state holds", coupling(SIM_FAULT_CF_STATE, 0x100, 0, 0x5000, 3, false, false), 0xFF,
         0x5000, 0xFF, 0x5000, 0xF7},
        {"cf-state free", coupling(SIM_FAULT_CF_STATE, 0x100, 0, 0x5000, 3, true, false), 0x00,
         0x5000, 0x08, 0x5000, 0x08},
        {"cf-state by the aggressor's write",
         coupling(SIM_FAULT_CF_STATE, 0x100, 0, 0x5000, 3, false, true), 0x00, 0x100, 0x00, 0x5000,
         0x08},
        // a write of the cell is lost; its read gives the chip's previous read, none yet
        {"stuck-open", chip_fault(SIM_FAULT_STUCK_OPEN, 0, 0x300), 0x77, 0x300, 0x5A, 0x300, 0x00},
        {"stuck-open elsewhere", chip_fault(SIM_FAULT_STUCK_OPEN, 0, 0x300), 0x77, 0x301, 0x5A,
         0x301, 0x5A},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimCardConfig cfg = SIMCARD_DEFAULTS;
        cfg.faults[1] = c.fault;
        attach(cfg);
        simcard.mem[1][c.addr] = simcard.mem[1][c.read_at] = c.held;
        select(0x268, (uint8_t)(32 + (c.addr >> 14)));
        simbus_mem_write(0xD0000 + (c.addr & 0x3FFF), c.written);
        select(0x268, (uint8_t)(32 + (c.read_at >> 14)));
        EXPECT_EQ(simbus_mem_read(0xD0000 + (c.read_at & 0x3FFF)), c.expected);
        // the neighbouring bank is untouched by the fault
        select(0x268, 0);
        simbus_mem_write(0xD0000 + 0x100, 0x3C);
        EXPECT_EQ(simbus_mem_read(0xD0000 + 0x100), 0x3C);
    }
}

TEST(CardDevice, ARetentionFaultCountsEveryCycleOfItsBankOnly) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.faults[1] = chip_fault(SIM_FAULT_RETENTION, 0, 0x300, 3);
    attach(cfg);
    select(0x268, 32);
    simbus_mem_write(0xD0300, 0x5A);
    select(0x268, 0);  // bank 0's cycles do not count
    for (int i = 0; i < 10; i++) simbus_mem_write(0xD0000 + i, 1);
    select(0x268, 32);
    simbus_mem_write(0xD0301, 1);               // 1
    EXPECT_EQ(simbus_mem_read(0xD0300), 0x5A);  // 2
    EXPECT_EQ(simbus_mem_read(0xD0301), 0x01);  // 3
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xA5);  // the fourth finds it lost
    EXPECT_EQ(simcard_peek_bank(1, 0x300), 0xA5);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xA5);  // and it stays so until written again
    simbus_mem_write(0xD0300, 0x11);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0x11);
}

TEST(CardDevice, AStuckOpenCellGivesBackThePreviousReadOfItsChip) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.faults[1] = chip_fault(SIM_FAULT_STUCK_OPEN, 0, 0x300);
    attach(cfg);
    select(0x268, 32);
    simbus_mem_write(0xD0301, 0x3C);
    simbus_mem_write(0xD0302, 0xC3);
    EXPECT_EQ(simbus_mem_read(0xD0301), 0x3C);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0x3C);
    select(0x268, 0);  // another chip's read is not this one's
    simbus_mem_write(0xD0000, 0x99);
    EXPECT_EQ(simbus_mem_read(0xD0000), 0x99);
    select(0x268, 32);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0x3C);
    EXPECT_EQ(simbus_mem_read(0xD0302), 0xC3);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xC3);
}

TEST(CardDevice, ALeakingBitTurnsAfterItsTimeOnTheClock) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    SimFault f = chip_fault(SIM_FAULT_LEAK, 0x10, 0x300, 0);
    f.accesses = 2;  // ms
    f.forced = false;
    cfg.faults[1] = f;
    attach(cfg);
    simclock_reset();
    select(0x268, 32);
    simbus_mem_write(0xD0300, 0xFF);
    simclock.idle_ns += 1999000;  // with the read's own cycle: not quite 2 ms
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xFF);
    simclock.idle_ns += 2000;
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xEF);
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xEF);  // and stays so
    simbus_mem_write(0xD0300, 0xFF);            // a write starts its time again
    EXPECT_EQ(simbus_mem_read(0xD0300), 0xFF);
    simbus_mem_write(0xD0300, 0x00);  // it holds the value it leaks to for good
    simclock.idle_ns += 10000000;
    EXPECT_EQ(simbus_mem_read(0xD0300), 0x00);
}

// A fault of one bit set off by an operation that is no transition (a write
// of the value it holds, or a read), alone or coupled to an aggressor bit.
SimFault op_fault(SimFaultKind kind, uint32_t addr, int bit, bool held) {
    SimFault f = chip_fault(kind, (uint8_t)(1u << bit), addr);
    f.held = held;
    return f;
}

SimFault op_coupling(SimFaultKind kind, uint32_t aggr, int abit, bool state, uint32_t victim,
                     int vbit, bool held) {
    SimFault f = coupling(kind, aggr, abit, victim, vbit, false);
    f.state = state;
    f.held = held;
    return f;
}

// Writes ('w') and reads ('r', of the byte given) inside bank 1, in order.
struct BankOp {
    char kind;
    uint32_t addr;
    uint8_t value;
};

TEST(CardDevice, OperationFaultsActOnWritesThatKeepAValueAndOnReads) {
    SimFault cf_transition = op_coupling(SIM_FAULT_CF_TRANSITION, 0x100, 0, true, 0x5000, 3, 0);
    cf_transition.rising = true;
    SimFault disturb_by_read = op_coupling(SIM_FAULT_CF_DISTURB, 0x100, 0, true, 0x5000, 3, false);
    disturb_by_read.by_read = true;
    SimFault disturb_in_byte = op_coupling(SIM_FAULT_CF_DISTURB, 0x300, 0, false, 0x300, 1, false);
    disturb_in_byte.by_read = true;
    const struct {
        const char* name;
        SimFault fault;
        uint8_t held;  // every byte the ops name, before them
        std::vector<BankOp> ops;
    } cases[] = {
        {"write disturb: a write of the 0 it holds",
         op_fault(SIM_FAULT_WRITE_DISTURB, 0x300, 2, false),
         0x00,
         {{'w', 0x300, 0x00}, {'r', 0x300, 0x04}}},
        {"write disturb: not on the rise, on the 1 after it",
         op_fault(SIM_FAULT_WRITE_DISTURB, 0x300, 2, true),
         0x00,
         {{'w', 0x300, 0x04}, {'r', 0x300, 0x04}, {'w', 0x300, 0x04}, {'r', 0x300, 0x00}}},
        {"read destructive: turned and read turned, once",
         op_fault(SIM_FAULT_READ_DESTRUCTIVE, 0x300, 0, false),
         0x00,
         {{'r', 0x300, 0x01}, {'r', 0x300, 0x01}}},
        {"deceptive read: read right, turned after",
         op_fault(SIM_FAULT_DECEPTIVE_READ, 0x300, 0, false),
         0x00,
         {{'r', 0x300, 0x00}, {'r', 0x300, 0x01}}},
        {"incorrect read: read wrong, the cell keeps its value",
         op_fault(SIM_FAULT_INCORRECT_READ, 0x300, 0, true),
         0x01,
         {{'r', 0x300, 0x00}, {'r', 0x300, 0x00}, {'w', 0x300, 0x00}, {'r', 0x300, 0x00}}},
        {"transition coupling: the rise blocked only while the aggressor holds 1",
         cf_transition,
         0x00,
         {{'w', 0x5000, 0x08},
          {'r', 0x5000, 0x08},
          {'w', 0x5000, 0x00},
          {'w', 0x100, 0x01},
          {'w', 0x5000, 0x08},
          {'r', 0x5000, 0x00}}},
        {"write disturb coupling: the victim's second write of 1",
         op_coupling(SIM_FAULT_CF_WRITE_DISTURB, 0x100, 0, false, 0x5000, 3, true),
         0x00,
         {{'w', 0x5000, 0x08}, {'r', 0x5000, 0x08}, {'w', 0x5000, 0x08}, {'r', 0x5000, 0x00}}},
        {"read destructive coupling within a byte",
         op_coupling(SIM_FAULT_CF_READ_DESTRUCTIVE, 0x300, 7, true, 0x300, 0, false),
         0x80,
         {{'r', 0x300, 0x81}, {'r', 0x300, 0x81}}},
        {"deceptive read coupling",
         op_coupling(SIM_FAULT_CF_DECEPTIVE_READ, 0x100, 0, false, 0x5000, 3, true),
         0x08,
         {{'w', 0x100, 0x00}, {'r', 0x5000, 0x08}, {'r', 0x5000, 0x00}}},
        {"incorrect read coupling, only while the aggressor holds 1",
         op_coupling(SIM_FAULT_CF_INCORRECT_READ, 0x100, 0, true, 0x5000, 3, false),
         0x00,
         {{'r', 0x5000, 0x00}, {'w', 0x100, 0x01}, {'r', 0x5000, 0x08}, {'r', 0x5000, 0x08}}},
        {"disturb coupling: a read of the aggressor's 1",
         disturb_by_read,
         0x00,
         {{'r', 0x100, 0x00},
          {'r', 0x5000, 0x00},
          {'w', 0x100, 0x01},
          {'r', 0x5000, 0x00},
          {'r', 0x100, 0x01},
          {'r', 0x5000, 0x08}}},
        {"disturb coupling: a write of the 0 the aggressor holds, not its fall",
         op_coupling(SIM_FAULT_CF_DISTURB, 0x100, 0, false, 0x5000, 3, false),
         0x01,
         {{'w', 0x5000, 0x00},
          {'w', 0x100, 0x00},
          {'r', 0x5000, 0x00},
          {'w', 0x100, 0x00},
          {'r', 0x5000, 0x08}}},
        {"disturb coupling within a byte: after the write",
         op_coupling(SIM_FAULT_CF_DISTURB, 0x300, 0, false, 0x300, 1, true),
         0x00,
         {{'w', 0x300, 0x02}, {'r', 0x300, 0x00}}},
        {"disturb coupling within a byte: the read gives the byte as it was",
         disturb_in_byte,
         0x00,
         {{'r', 0x300, 0x00}, {'r', 0x300, 0x02}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCardConfig cfg = SIMCARD_DEFAULTS;
        cfg.faults[1] = c.fault;
        attach(cfg);
        for (const BankOp& op : c.ops) simcard.mem[1][op.addr] = c.held;
        for (size_t i = 0; i < c.ops.size(); i++) {
            const BankOp& op = c.ops[i];
            select(0x268, (uint8_t)(32 + (op.addr >> 14)));
            uint32_t at = 0xD0000 + (op.addr & 0x3FFF);
            if (op.kind == 'w')
                simbus_mem_write(at, op.value);
            else
                EXPECT_EQ(simbus_mem_read(at), op.value) << "op " << i;
        }
    }
}

// Where a write through the frame lands in a chip whose address line is
// stuck or bridged to another: the chip reads back the same cell.
TEST(CardDevice, AnAddressLineFaultMovesTheCellAChipReaches) {
    const struct {
        const char* name;
        SimFault fault;
        uint32_t addr;  // inside bank 1
        uint32_t cell;  // the cell it reaches
    } cases[] = {
        {"open 4", chip_fault(SIM_FAULT_ADDR, 0, 0, 4), 0x1010, 0x1000},
        {"high 4", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 4), 0x1000, 0x1010},
        {"high 18", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 18), 0x0123, 0x40123},
        {"high 4, already set", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 4), 0x1010, 0x1010},
        {"3,5 and, 3 set", bridge(SIM_FAULT_ADDR_AND, 3, 5), 0x08, 0x00},
        {"3,5 and, 5 set", bridge(SIM_FAULT_ADDR_AND, 3, 5), 0x20, 0x00},
        {"3,5 and, both set", bridge(SIM_FAULT_ADDR_AND, 3, 5), 0x28, 0x28},
        {"3,5 or, 3 set", bridge(SIM_FAULT_ADDR_OR, 3, 5), 0x08, 0x28},
        {"3,5 or, 5 set", bridge(SIM_FAULT_ADDR_OR, 5, 3), 0x20, 0x28},
        {"3,5 or, neither set", bridge(SIM_FAULT_ADDR_OR, 3, 5), 0x01, 0x01},
        // a frame-offset line bridged to a page line of the chip
        {"13,14 and", bridge(SIM_FAULT_ADDR_AND, 13, 14), 0x4000, 0x0000},
        {"13,14 or", bridge(SIM_FAULT_ADDR_OR, 14, 13), 0x2000, 0x6000},
        {"0,18 or", bridge(SIM_FAULT_ADDR_OR, 0, 18), 0x40000, 0x40001},
        // a record naming a line the chip does not have stays inside the chip
        {"high 19", chip_fault(SIM_FAULT_ADDR_HIGH, 0, 0, 19), 0x0123, 0x0123},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCardConfig cfg = SIMCARD_DEFAULTS;
        cfg.faults[1] = c.fault;
        attach(cfg);
        select(0x268, (uint8_t)(32 + (c.addr >> 14)));
        EXPECT_EQ(simcard_plain_storage(), nullptr);
        simbus_mem_write(0xD0000 + (c.addr & 0x3FFF), 0x5A);
        EXPECT_EQ(simcard_peek_bank(1, c.cell), 0x5A);
        if (c.cell != c.addr) {
            EXPECT_EQ(simcard_peek_bank(1, c.addr), 0x00);
        }
        EXPECT_EQ(simbus_mem_read(0xD0000 + (c.addr & 0x3FFF)), 0x5A);
        // the other banks' chips reach the cell they are given
        select(0x268, (uint8_t)(c.addr >> 14));
        simbus_mem_write(0xD0000 + (c.addr & 0x3FFF), 0xC3);
        EXPECT_EQ(simcard_peek_bank(0, c.addr), 0xC3);
    }
}

// A stuck bit of an identification register: that register alone, reads
// only, and the switch registers' undriven bits stay undriven.
TEST(CardDevice, RegisterBitFaultsStickOneBitOfOneRegister) {
    const struct {
        const char* name;
        uint8_t reg, bit;
        bool high;
        uint8_t reads;  // the register's driven bits
    } cases[] = {
        {"build bit 3 low", SIMCARD_REG_BUILD_ID, 3, false, 0x00},
        {"build bit 0 high", SIMCARD_REG_BUILD_ID, 0, true, 0x09},
        {"hw bit 7 high", SIMCARD_REG_HW_VERSION, 7, true, 0x91},
        {"mask bit 1 low", SIMCARD_REG_BANK_MASK, 1, false, 0x0D},
        {"mask bit 4 high", SIMCARD_REG_BANK_MASK, 4, true, 0x1F},
        {"dip bit 3 high", SIMCARD_REG_DIP_LOW, 3, true, 0x09},
        {"dip bit 0 low", SIMCARD_REG_DIP_LOW, 0, false, 0x00},
        {"dip-high bit 0 high", SIMCARD_REG_DIP_HIGH, 0, true, 0x03},
    };
    const uint8_t driven[SIMCARD_REGS] = {0x0F, 0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    uint8_t healthy[SIMCARD_REGS];
    attach(SIMCARD_DEFAULTS);
    for (int r = 0; r < SIMCARD_REGS; r++) healthy[r] = simbus_port_read(0x268 + r) & driven[r];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimCardConfig cfg = SIMCARD_DEFAULTS;
        cfg.board_faults[0] = SimBoardFault{SIM_BOARD_REG_BIT, c.reg, c.bit, c.high, 0};
        attach(cfg);
        for (int r = 0; r < SIMCARD_REGS; r++)
            EXPECT_EQ(simbus_port_read(0x268 + r) & driven[r], r == c.reg ? c.reads : healthy[r])
                << "register " << r;
        std::set<uint8_t> undriven;
        for (int i = 0; i < 16; i++)
            undriven.insert(simbus_port_read(0x268 + c.reg) & ~driven[c.reg]);
        EXPECT_EQ(undriven.size() > 1, driven[c.reg] != 0xFF);
        select(0x268, 0x21);  // the page register is unaffected
        simbus_mem_write(0xD0000, 0x5A);
        EXPECT_EQ(simcard_peek_bank(1, 0x4000), 0x5A);
    }
}

TEST(CardDevice, SwitchesFollowBaseAndFrame) {
    EXPECT_EQ(simcard_dip_for_base(0x268), 0x01);
    EXPECT_EQ(simcard_dip_for_base(0x208), 0x02);
    EXPECT_EQ(simcard_dip_for_base(0x218), 0x04);
    EXPECT_EQ(simcard_dip_for_base(0x258), 0x08);
    EXPECT_EQ(simcard_dip_for_base(0x300), 0x00);
    EXPECT_EQ(simcard_dip_for_frame(0xE000), 0x01);
    EXPECT_EQ(simcard_dip_for_frame(0xD000), 0x02);
    EXPECT_EQ(simcard_dip_for_frame(0), 0x00);
}

}  // namespace
