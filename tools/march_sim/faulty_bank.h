// One bank's chip as the fault simulator sees it: a byte per cell, the
// fault's primitives applied at every operation on a cell they name, and
// the faults of the chip as a whole (address lines, a cell that cannot be
// reached, data lines).
#ifndef TOOLS_MARCH_SIM_FAULTY_BANK_H
#define TOOLS_MARCH_SIM_FAULTY_BANK_H

#include <cstdint>
#include <vector>

#include "tools/march_sim/fault_primitives.h"

struct FaultyBank {
    std::vector<uint8_t> cells;  // what each cell holds, zero to begin with
    SimulatedFault fault;
    uint8_t last_read = 0;  // what the chip's previous read gave
};

void bank_start(FaultyBank& bank, uint32_t size, const SimulatedFault& fault);
uint8_t bank_read(FaultyBank& bank, uint32_t addr);
void bank_write(FaultyBank& bank, uint32_t addr, uint8_t value);

#endif
