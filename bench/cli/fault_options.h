// The fault words of the bench command line: a bank's chip fault (--fault)
// and a fault of the board around the chips (--card-fault), each of which
// may be delayed with @pages=N or given a window @pages=N-M.
#ifndef BENCH_FAULT_OPTIONS_H
#define BENCH_FAULT_OPTIONS_H

#include <string>
#include <utility>
#include <vector>

#include "simpc/card.h"

// What one number of a fault word stands for.
enum FaultArg : uint8_t {
    ARG_END,           // no more numbers
    ARG_BANK_ADDR,     // an address inside the bank
    ARG_VICTIM_ADDR,   // a second address inside the bank, the one a coupling hits
    ARG_BIT_MASK,      // a mask of data bits, not 0
    ARG_CELL_BIT,      // one bit of a byte
    ARG_CHIP_LINE,     // an address line of a chip, A0-A18
    ARG_BANK_CYCLES,   // a count of the bank's cycles
    ARG_DATA_LINE,     // a shared data line, D0-D7
    ARG_PAGE_BIT,      // a bit of the page register
    ARG_BANK,          // a bank, 0-7
    ARG_FRAME_LINE,    // a frame-offset line shared by every chip, A0-A13
    ARG_REGISTER,      // an identification register, by name (ID_REGISTERS)
    ARG_REGISTER_BIT,  // a bit of that register, as many as it drives
    ARG_VICTIM_BIT,    // one bit of the victim's byte
    ARG_MILLISECONDS   // a time in ms of the machine's clock
};

// BANK:KIND[:ARGS][@pages=N[-M]] into card.faults[BANK]; `taken` marks the banks
// that have a fault already (one each). False with a message naming the
// word in `error`.
bool bench_parse_bank_fault(const std::string& word, SimCardConfig& card, bool taken[SIMCARD_BANKS],
                            std::string& error);

// KIND[:ARGS][@pages=N[-M]] into the next unused board fault of `card`.
bool bench_parse_board_fault(const std::string& word, SimCardConfig& card, std::string& error);

// Whether board fault `f` can act at all on `card`'s banks: false with the
// reason in `why` for one that never could, a chip enable held active in
// an empty socket (or two empty ones shorted) or an empty bank's bit of the
// bank mask read as absent. Each kind of the table has its case here (the
// build fails without).
bool bench_board_fault_can_act(const SimBoardFault& f, const SimCardConfig& card, std::string& why);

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

// One row of a fault table as a program that makes fault words reads it:
// the kind's name, what each of its numbers is, whether the first two must
// differ, and the words that pick its variant (none when it has none; the
// words joined by ":" where a row has two or three). A word is NAME, then ":" and
// each number, then ":" and a variant. A coupling's two cells (its first
// and third numbers addresses, its second and fourth bits) must not be one
// bit when `distinct_cells`.
struct BenchFaultForm {
    std::string name;
    std::vector<FaultArg> args;
    bool distinct;
    std::vector<std::string> variants;
    bool distinct_cells;
};

// The rows of `group`, in the order of their table.
std::vector<BenchFaultForm> bench_fault_forms(BenchFaultGroup group);

// The identification registers an ARG_REGISTER names, by name, and how
// many bits each drives (an ARG_REGISTER_BIT after it is below that).
std::vector<std::pair<std::string, int>> bench_fault_registers();

// The largest value of a number of `arg` (neither ARG_REGISTER nor
// ARG_REGISTER_BIT, which bench_fault_registers gives).
uint64_t bench_fault_arg_largest(FaultArg arg);

#endif
