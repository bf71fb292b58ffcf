// The static faults of the memory-test literature as fault primitives,
// <S/F/R>: S the states of one or two cells (bits) and the operation on
// one of them that sensitises the fault, F the value the victim cell takes,
// R what a read of the victim that sensitises it gives. A chip fault of the
// bench is read here as the primitives it stands for, independently of how
// the simulated card models it.
#ifndef TOOLS_MARCH_SIM_FAULT_PRIMITIVES_H
#define TOOLS_MARCH_SIM_FAULT_PRIMITIVES_H

#include <cstdint>
#include <string>
#include <vector>

#include "simpc/card.h"

enum : int8_t { ANY_VALUE = -1 };

enum CellOp : uint8_t {
    CELL_NO_OP,      // the condition is a state only
    CELL_WRITE_0,    // a write of 0 to the cell
    CELL_WRITE_1,    // a write of 1
    CELL_WRITE_ANY,  // any write of its byte
    CELL_READ        // a read of it
};

// What one cell must hold (0, 1 or ANY_VALUE) and undergo.
struct CellCondition {
    int8_t state;
    CellOp op;
};

struct FaultPrimitive {
    bool two_cells;
    uint32_t aggressor;  // the aggressor's byte inside the bank and its bit
    uint8_t aggressor_bit;
    uint32_t victim;
    uint8_t victim_bit;
    CellCondition on_aggressor;  // two cells only
    CellCondition on_victim;
    uint8_t faulty;     // F
    int8_t read_gives;  // R, or ANY_VALUE where no read of the victim sensitises it
};

// A bank's fault as the simulator models it: its primitives, or a fault of
// the chip as a whole (address lines, a cell that cannot be reached, data
// lines), or none that it models (time: leak and retention).
struct SimulatedFault {
    std::vector<FaultPrimitive> primitives;
    bool stuck_open = false;  // the byte at `cell` gives the chip's previous read; writes lost
    uint32_t cell = 0;
    SimFaultKind address_kind = SIM_FAULT_NONE;  // SIM_FAULT_ADDR, _ADDR_HIGH, _ADDR_AND, _ADDR_OR
    uint8_t line = 0, line2 = 0;
    uint8_t reads_or = 0, reads_and = 0xFF;  // every read of the chip
    bool writes_lost = false;
    bool modelled = true;
};

// The primitives and chip faults a bench fault stands for.
SimulatedFault simulated_fault(const SimFault& f);

// Whether a fault needs every byte of its bank simulated: a chip fault, not
// a primitive of one or two cells.
bool needs_whole_bank(const SimulatedFault& f);

#endif
