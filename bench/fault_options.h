// The fault words of the bench command line: a bank's chip fault (--fault)
// and a fault of the board around the chips (--card-fault), each of which
// may be delayed with @pages=N or given a window @pages=N-M.
#ifndef BENCH_FAULT_OPTIONS_H
#define BENCH_FAULT_OPTIONS_H

#include <string>

#include "simpc/card.h"

// BANK:KIND[:ARGS][@pages=N[-M]] into card.faults[BANK]; `taken` marks the banks
// that have a fault already (one each). False with a message naming the
// word in `error`.
bool bench_parse_bank_fault(const std::string& word, SimCardConfig& card, bool taken[SIMCARD_BANKS],
                            std::string& error);

// KIND[:ARGS][@pages=N[-M]] into the next unused board fault of `card`.
bool bench_parse_board_fault(const std::string& word, SimCardConfig& card, std::string& error);

#endif
