// Fault words made from the rows of the fault tables, for programs that
// make faults to run (the agreement cases, the card's reference test): a
// kind added to a table is made here without a list of kinds of their own.
#ifndef BENCH_FAULT_WORDS_H
#define BENCH_FAULT_WORDS_H

#include <cstdint>
#include <functional>
#include <string>

#include "bench/cli/fault_options.h"

// A word of the kind in row `row` of `group`'s table (without a bank or
// @pages) with its variant `variant` (when it has variants) and numbers
// that the parser takes: each is `draw(arg, below)` of those it may be,
// where `draw` returns a number below `below` and may keep to a smaller
// range (a caller that wants a fault to show soon draws few bank cycles).
std::string bench_fault_word(BenchFaultGroup group, size_t row, size_t variant,
                             const std::function<uint64_t(FaultArg arg, uint64_t below)>& draw);

#endif
