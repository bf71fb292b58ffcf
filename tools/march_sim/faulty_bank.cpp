// The fault simulator's bank: each operation on a cell finds the states
// that sensitise a primitive before it (an operation on the victim, with the
// aggressor's state as the operation finds it) or after it (an operation on
// the aggressor acts on the victim as the operation leaves it; a state fault
// acts as soon as both cells hold their states), and every primitive it
// sets off changes the victim at once. Where aggressor and victim are bits
// of one byte, a write of the byte is one operation on both.
#include "tools/march_sim/faulty_bank.h"

namespace {

bool bit_of(uint8_t byte, uint8_t bit) { return (byte >> bit) & 1; }

bool holds(int8_t want, bool bit) { return want == ANY_VALUE || want == (int8_t)bit; }

bool undergoes(CellOp want, bool write, bool written) {
    switch (want) {
        case CELL_WRITE_0:
            return write && !written;
        case CELL_WRITE_1:
            return write && written;
        case CELL_WRITE_ANY:
            return write;
        case CELL_READ:
            return !write;
        case CELL_NO_OP:
            break;
    }
    return false;
}

// The cell an address reaches through the chip's address lines.
uint32_t reached_cell(const FaultyBank& bank, uint32_t addr) {
    const SimulatedFault& f = bank.fault;
    uint32_t size_mask = (uint32_t)bank.cells.size() - 1;
    uint32_t one = 1u << f.line, two = 1u << f.line2;
    switch (f.address_kind) {
        case SIM_FAULT_ADDR:
            return (addr & ~one) & size_mask;
        case SIM_FAULT_ADDR_HIGH:
            return (addr | one) & size_mask;
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR: {
            bool a = addr & one, b = addr & two;
            bool level = f.address_kind == SIM_FAULT_ADDR_AND ? a && b : a || b;
            return (level ? addr | one | two : addr & ~(one | two)) & size_mask;
        }
        default:
            return addr;
    }
}

struct Change {
    uint32_t cell;
    uint8_t bit;
    bool value;
};

// One operation on `cell`; the byte a read gives.
uint8_t operate(FaultyBank& bank, uint32_t cell, bool write, uint8_t value) {
    std::vector<uint8_t>& m = bank.cells;
    const std::vector<FaultPrimitive>& prims = bank.fault.primitives;
    if (prims.empty()) {
        uint8_t held = m[cell];
        if (write) m[cell] = value;
        return held;
    }
    std::vector<const FaultPrimitive*> by_victim_op, by_aggressor_op;
    for (const FaultPrimitive& p : prims) {
        bool victim = bit_of(m[p.victim], p.victim_bit);
        bool aggressor = p.two_cells && bit_of(m[p.aggressor], p.aggressor_bit);
        if (p.on_victim.op != CELL_NO_OP) {
            if (cell == p.victim && holds(p.on_victim.state, victim) &&
                undergoes(p.on_victim.op, write, bit_of(value, p.victim_bit)) &&
                (!p.two_cells || holds(p.on_aggressor.state, aggressor)))
                by_victim_op.push_back(&p);
        } else if (p.two_cells && p.on_aggressor.op != CELL_NO_OP) {
            if (cell == p.aggressor && holds(p.on_aggressor.state, aggressor) &&
                undergoes(p.on_aggressor.op, write, bit_of(value, p.aggressor_bit)))
                by_aggressor_op.push_back(&p);
        }
    }
    uint8_t gives = m[cell];
    if (write) m[cell] = value;
    std::vector<Change> changes;
    for (const FaultPrimitive* p : by_victim_op) {
        changes.push_back({p->victim, p->victim_bit, (bool)p->faulty});
        if (!write && p->read_gives != ANY_VALUE)
            gives = (uint8_t)((gives & ~(1u << p->victim_bit)) | (p->read_gives << p->victim_bit));
    }
    for (const FaultPrimitive* p : by_aggressor_op)
        if (holds(p->on_victim.state, bit_of(m[p->victim], p->victim_bit)))
            changes.push_back({p->victim, p->victim_bit, (bool)p->faulty});
    for (const FaultPrimitive& p : prims) {
        bool state_fault =
            p.on_victim.op == CELL_NO_OP && (!p.two_cells || p.on_aggressor.op == CELL_NO_OP);
        if (!state_fault || (cell != p.victim && !(p.two_cells && cell == p.aggressor))) continue;
        if (holds(p.on_victim.state, bit_of(m[p.victim], p.victim_bit)) &&
            (!p.two_cells || holds(p.on_aggressor.state, bit_of(m[p.aggressor], p.aggressor_bit))))
            changes.push_back({p.victim, p.victim_bit, (bool)p.faulty});
    }
    for (const Change& c : changes)
        m[c.cell] = (uint8_t)((m[c.cell] & ~(1u << c.bit)) | (c.value << c.bit));
    return gives;
}

}  // namespace

void bank_start(FaultyBank& bank, uint32_t size, const SimulatedFault& fault) {
    bank.cells.assign(size, 0);
    bank.fault = fault;
    bank.last_read = 0;
}

uint8_t bank_read(FaultyBank& bank, uint32_t addr) {
    const SimulatedFault& f = bank.fault;
    uint32_t cell = reached_cell(bank, addr);
    uint8_t value = f.stuck_open && cell == f.cell ? bank.last_read : operate(bank, cell, false, 0);
    value = (uint8_t)((value & f.reads_and) | f.reads_or);
    bank.last_read = value;
    return value;
}

void bank_write(FaultyBank& bank, uint32_t addr, uint8_t value) {
    const SimulatedFault& f = bank.fault;
    uint32_t cell = reached_cell(bank, addr);
    if (f.writes_lost || (f.stuck_open && cell == f.cell)) return;
    operate(bank, cell, true, value);
}
