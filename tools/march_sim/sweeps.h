// The operations the program makes on one bank, as sweeps over its bytes
// (every byte, or only the cells a fault of one or two cells names, in the
// same order): the five bank tests of a run and the thorough test's march,
// read from the program's own table, or a march given as text.
#ifndef TOOLS_MARCH_SIM_SWEEPS_H
#define TOOLS_MARCH_SIM_SWEEPS_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/march_sim/faulty_bank.h"

struct SweepOp {
    bool write;
    uint8_t value;      // written or expected
    bool address_data;  // the address-XOR-data byte of the cell XOR `value`
};

// Every byte of the bank, from the first up or from the last down, each
// going through the ops in their order.
struct Sweep {
    bool down;
    std::vector<SweepOp> ops;
};

// Runs `sweep` over `cells` (ascending addresses; the whole bank when
// empty) of a bank whose first page is `first_page`; the wrong reads.
int64_t run_sweep(FaultyBank& bank, const Sweep& sweep, uint16_t first_page,
                  const std::vector<uint32_t>& cells);

// One run of the bank tests: each fill pattern written and read back, then
// the address-XOR-data pattern.
std::vector<Sweep> bank_test_sweeps();

// The thorough test's march, as the program's table gives it.
std::vector<Sweep> program_march();

// A march written as the program names its elements, "up(w00);up(r00,wFF);
// down(rFF,w00)": false with `error` when it does not read so.
bool parse_march(const std::string& text, std::vector<Sweep>& march, std::string& error);

#endif
