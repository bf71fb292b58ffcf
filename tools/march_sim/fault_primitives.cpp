// A bench fault read as the primitives of the literature it stands for.
#include "tools/march_sim/fault_primitives.h"

namespace {

// The lowest set bit: 0x28 gives 3. The mask must not be 0, for which __builtin_ctz is undefined.
int bit_number(uint8_t mask) { return __builtin_ctz(mask); }

CellOp write_of(bool value) { return value ? CELL_WRITE_1 : CELL_WRITE_0; }

// A primitive without an aggressor, whose fields are filled with neutral values. When the cell
// meets `on` (a held value and perhaps an operation), it ends up holding `faulty`; `reads` is what
// the read returns, or ANY_VALUE where no read is involved.
FaultPrimitive one_cell(uint32_t cell, int bit, CellCondition on, bool faulty, int8_t reads) {
    return FaultPrimitive{false,           0,    0, cell, (uint8_t)bit, {ANY_VALUE, CELL_NO_OP}, on,
                          (uint8_t)faulty, reads};
}

// The aggressor is f.addr with f.mask, the victim f.victim with f.victim_mask. Just the lowest bit
// of each mask is used, and neither may be 0.
FaultPrimitive two_cells(const SimFault& f, CellCondition on_aggressor, CellCondition on_victim,
                         bool faulty, int8_t reads) {
    return FaultPrimitive{true,
                          f.addr,
                          (uint8_t)bit_number(f.mask),
                          f.victim,
                          (uint8_t)bit_number(f.victim_mask),
                          on_aggressor,
                          on_victim,
                          (uint8_t)faulty,
                          reads};
}

// Each bit of `mask` at `cell` with the same condition.
void each_bit(SimulatedFault& s, uint32_t cell, uint8_t mask, CellCondition on, bool faulty,
              int8_t reads) {
    // Mask 0x05 gives two primitives, for bits 0 and 2; an empty mask gives none.
    for (int bit = 0; bit < 8; bit++)
        if ((mask >> bit) & 1) s.primitives.push_back(one_cell(cell, bit, on, faulty, reads));
}

// The read faults of one bit holding `v`: destructive, deceptive, incorrect.
bool read_fault_turns(SimFaultKind kind) {
    // Whether the read also flips the cell; an incorrect read leaves it as it was.
    return kind != SIM_FAULT_INCORRECT_READ && kind != SIM_FAULT_CF_INCORRECT_READ;
}

// The value the read returns. With v = 1, a destructive read flips the cell to 0 and returns 0, a
// deceptive one flips it but still returns 1, and an incorrect one leaves 1 and returns 0.
int8_t read_fault_gives(SimFaultKind kind, bool v) {
    bool deceptive = kind == SIM_FAULT_DECEPTIVE_READ || kind == SIM_FAULT_CF_DECEPTIVE_READ;
    return (int8_t)(deceptive ? v : !v);
}

}  // namespace

// Describes the fault in one of several ways: masks on what the whole chip reads, an address-line
// kind, a stuck-open cell, or a list of primitives. A case sets just the fields it needs and the
// rest keep their defaults, which needs_whole_bank relies on.
SimulatedFault simulated_fault(const SimFault& f) {
    SimulatedFault s;
    // Kinds without a mask get bit 0, since bit_number cannot take 0.
    int bit = f.mask ? bit_number(f.mask) : 0;
    bool v = f.held;
    switch (f.kind) {
        case SIM_FAULT_NONE:
        case SIM_FAULT_KINDS:
            break;
        // ORing 0xFF makes every read 0xFF whatever is stored; the next case gets 0x00 by ANDing
        // with 0.
        case SIM_FAULT_FLOAT:
            s.reads_or = 0xFF;
            s.writes_lost = true;
            break;
        case SIM_FAULT_DEAD:
            s.reads_and = 0x00;
            s.writes_lost = true;
            break;
        case SIM_FAULT_STUCK_HIGH:
            s.reads_or = f.mask;
            break;
        // The cast drops the upper bits that ~ sets after promotion to int: mask 0x81 leaves 0x7E.
        // Unlike the two cases above, writes are not marked as lost.
        case SIM_FAULT_STUCK_LOW:
            s.reads_and = (uint8_t)~f.mask;
            break;
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            s.address_kind = f.kind;
            s.line = f.line;
            s.line2 = f.line2;
            break;
        // The cell keeps its value and the read returns the opposite, so each bit of the mask
        // needs two primitives, one for each held value.
        case SIM_FAULT_FLIP:  // an incorrect read of either value, each bit of the mask
            each_bit(s, f.addr, f.mask, {0, CELL_READ}, 0, 1);
            each_bit(s, f.addr, f.mask, {1, CELL_READ}, 1, 0);
            break;
        // No operation is needed: holding 0 is enough to turn the cell to 1.
        case SIM_FAULT_CELL_HIGH:  // <0/1/->
            each_bit(s, f.addr, f.mask, {0, CELL_NO_OP}, 1, ANY_VALUE);
            break;
        case SIM_FAULT_CELL_LOW:  // <1/0/->
            each_bit(s, f.addr, f.mask, {1, CELL_NO_OP}, 0, ANY_VALUE);
            break;
        case SIM_FAULT_NO_RISE:  // <0w1/0/->
            each_bit(s, f.addr, f.mask, {0, CELL_WRITE_1}, 0, ANY_VALUE);
            break;
        case SIM_FAULT_NO_FALL:  // <1w0/1/->
            each_bit(s, f.addr, f.mask, {1, CELL_WRITE_0}, 1, ANY_VALUE);
            break;
        // Not built with two_cells, because f.mask here selects the victim's bits. The aggressor's
        // bit 0 is a filler, as a write of any value to its byte counts. Mask 0x06 gives four
        // primitives: two bits, each held as 0 and as 1.
        case SIM_FAULT_COUPLE:  // any write of the aggressor's byte inverts each victim bit
            for (int b = 0; b < 8; b++) {
                if (!((f.mask >> b) & 1)) continue;
                for (int held = 0; held < 2; held++)
                    s.primitives.push_back(FaultPrimitive{true,
                                                          f.addr,
                                                          0,
                                                          f.victim,
                                                          (uint8_t)b,
                                                          {ANY_VALUE, CELL_WRITE_ANY},
                                                          {(int8_t)held, CELL_NO_OP},
                                                          (uint8_t)!held,
                                                          ANY_VALUE});
            }
            break;
        // The result has no primitives and needs_whole_bank is false for it, so `modelled` is what
        // tells it from a fault without effect.
        case SIM_FAULT_RETENTION:  // time, which no primitive holds
        case SIM_FAULT_LEAK:
            s.modelled = false;
            break;
        case SIM_FAULT_CF_INVERT:  // <x w ~x; 0/1/-> and <x w ~x; 1/0/->
            for (int held = 0; held < 2; held++)
                s.primitives.push_back(two_cells(f, {(int8_t)!f.rising, write_of(f.rising)},
                                                 {(int8_t)held, CELL_NO_OP}, !held, ANY_VALUE));
            break;
        // One primitive is enough: a victim that already holds the forced value shows nothing.
        // Rising with forced 0 is <0w1; 1/0/->.
        case SIM_FAULT_CF_IDEMPOTENT:  // <x w ~x; ~F/F/->
            s.primitives.push_back(two_cells(f, {(int8_t)!f.rising, write_of(f.rising)},
                                             {(int8_t)!f.forced, CELL_NO_OP}, f.forced, ANY_VALUE));
            break;
        case SIM_FAULT_CF_STATE:  // <s; ~F/F/->
            s.primitives.push_back(two_cells(f, {(int8_t)f.state, CELL_NO_OP},
                                             {(int8_t)!f.forced, CELL_NO_OP}, f.forced, ANY_VALUE));
            break;
        case SIM_FAULT_STUCK_OPEN:
            s.stuck_open = true;
            s.cell = f.addr;
            break;
        // A write of the value already held flips the cell: with v = 1, writing 1 over 1 leaves 0.
        case SIM_FAULT_WRITE_DISTURB:  // <v w v/~v/->
            s.primitives.push_back(one_cell(f.addr, bit, {(int8_t)v, write_of(v)}, !v, ANY_VALUE));
            break;
        case SIM_FAULT_READ_DESTRUCTIVE:  // <v r v/~v/~v>, <v r v/~v/v>, <v r v/v/~v>
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
            s.primitives.push_back(one_cell(f.addr, bit, {(int8_t)v, CELL_READ},
                                            read_fault_turns(f.kind) ? !v : v,
                                            read_fault_gives(f.kind, v)));
            break;
        // The aggressor just holds its state while the victim's own write fails. Rising means a
        // victim at 0 is written 1 and stays 0.
        case SIM_FAULT_CF_TRANSITION:  // <s; x w ~x/x/->
            s.primitives.push_back(two_cells(f, {(int8_t)f.state, CELL_NO_OP},
                                             {(int8_t)!f.rising, write_of(f.rising)}, !f.rising,
                                             ANY_VALUE));
            break;
        case SIM_FAULT_CF_WRITE_DISTURB:  // <s; v w v/~v/->
            s.primitives.push_back(two_cells(f, {(int8_t)f.state, CELL_NO_OP},
                                             {(int8_t)v, write_of(v)}, !v, ANY_VALUE));
            break;
        case SIM_FAULT_CF_READ_DESTRUCTIVE:  // <s; v r v/.../...>
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
            s.primitives.push_back(
                two_cells(f, {(int8_t)f.state, CELL_NO_OP}, {(int8_t)v, CELL_READ},
                          read_fault_turns(f.kind) ? !v : v, read_fault_gives(f.kind, v)));
            break;
        // The aggressor is read, or written with the value it already holds, so it does not change
        // itself. State 1 by a write with v = 0 is <1w1; 0/1/->.
        case SIM_FAULT_CF_DISTURB:  // <s r s; v/~v/->, <s w s; v/~v/->
            s.primitives.push_back(
                two_cells(f, {(int8_t)f.state, f.by_read ? CELL_READ : write_of(f.state)},
                          {(int8_t)v, CELL_NO_OP}, !v, ANY_VALUE));
            break;
    }
    return s;
}

// True when the effect is not confined to the cells named in primitives. Each field is compared
// with its neutral value: 0 for the OR mask, 0xFF for the AND mask. A fault marked as not modelled
// gives false here.
bool needs_whole_bank(const SimulatedFault& f) {
    return f.stuck_open || f.address_kind != SIM_FAULT_NONE || f.reads_or != 0 ||
           f.reads_and != 0xFF || f.writes_lost;
}
