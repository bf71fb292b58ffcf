// The bench command line: the simulated card, faults, scripted keys and the
// words that go on to the program.
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <string>
#include <vector>

#include "simpc/card.h"
#include "simpc/dos_console.h"

enum { BENCH_EXIT_USAGE = 64, BENCH_EXIT_SOFTWARE = 70 };

struct BenchOptions {
    SimCardConfig card;
    std::vector<SimScriptedKey> keys;
    std::vector<std::string> program_args;
    bool help;
};

// Fills `out` from the bench's argv; false with a message in `error` when a
// word is malformed, unknown or out of range.
bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error);
// The bench usage text.
const char* bench_usage();

#endif
