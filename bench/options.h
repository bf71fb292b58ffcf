// The bench command line: the simulated card, faults, scripted keys and the
// words that go on to the program.
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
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
    // Run a DOS .COM through the CPU emulator instead of the native program.
    bool dos;
    std::string dos_file;
    bool count_instructions;  // count every instruction of the DOS program
    uint64_t dos_max_instructions;
    double dos_max_seconds;
};

// Generous enough for every bank at 99 runs; they only stop a runaway program.
enum : uint64_t { BENCH_DOS_MAX_INSTRUCTIONS = 1ull << 40 };
constexpr double BENCH_DOS_MAX_SECONDS = 3600;

// Fills `out` from the bench's argv; false with a message in `error` when a
// word is malformed, unknown or out of range.
bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error);
// The bench usage text.
const char* bench_usage();

#endif
