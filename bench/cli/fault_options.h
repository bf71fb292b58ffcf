// The fault words of the bench command line: a bank's chip fault (--fault)
// and a fault of the board around the chips (--card-fault), each of which
// may be delayed with @pages=N or given a window @pages=N-M.
#ifndef BENCH_FAULT_OPTIONS_H
#define BENCH_FAULT_OPTIONS_H

#include <string>
#include <vector>

#include "simpc/card.h"

// BANK:KIND[:ARGS][@pages=N[-M]] into card.faults[BANK]; `taken` marks the banks
// that have a fault already (one each). False with a message naming the
// word in `error`.
bool bench_parse_bank_fault(const std::string& word, SimCardConfig& card, bool taken[SIMCARD_BANKS],
                            std::string& error);

// KIND[:ARGS][@pages=N[-M]] into the next unused board fault of `card`.
bool bench_parse_board_fault(const std::string& word, SimCardConfig& card, std::string& error);

// The two tables of fault kinds: a bank's chip (--fault) and the board.
enum BenchFaultGroup { BENCH_CHIP_FAULTS, BENCH_BOARD_FAULTS };

// One fault kind as --help and the README list it: its name, its word (with
// the names of its numbers) and what it does.
struct BenchFaultKind {
    std::string name;
    std::string word;
    std::string description;
};

// The kinds of `group`, in the order of their table.
std::vector<BenchFaultKind> bench_fault_kinds(BenchFaultGroup group);

// The kinds of `group` as lines of --help: `indent` blanks, the word, and
// its description in a column beside the widest word, wrapped so that no
// line is longer than `width`.
std::string bench_fault_kinds_help(BenchFaultGroup group, size_t indent, size_t width);

#endif
