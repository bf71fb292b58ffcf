// The bench command line: the simulated card, faults, scripted keys and the
// words that go on to the program.
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "simpc/card.h"
#include "simpc/dos_console.h"

// Bench exit statuses besides the program's own 0-4: a bad bench option, a
// bench error, and a run ended by closing the window.
enum { BENCH_EXIT_USAGE = 64, BENCH_EXIT_SOFTWARE = 70, BENCH_EXIT_CLOSED = 130 };

// How fast the page frame answers: an 8-bit ISA bus, or as fast as the host
// can (the default follows the window: isa with one, max headless).
enum BenchBusSpeed { BENCH_BUS_DEFAULT, BENCH_BUS_ISA, BENCH_BUS_MAX };

// A picture to save: at the program's wait for the result-screen key, or
// once the card's page register has been written `pages` times.
struct BenchShot {
    std::string path;
    bool at_pages;
    uint64_t pages;
};

struct BenchOptions {
    SimCardConfig card;
    uint16_t ram_seg;  // plain RAM, not the card, at this segment; 0 for none
    std::vector<SimScriptedKey> keys;
    std::vector<std::string> program_args;
    std::vector<BenchShot> screenshots;
    bool no_screenshot;  // --screenshot none
    bool headless;
    BenchBusSpeed bus_speed;
    bool help;
    // Run a DOS .COM through the CPU emulator instead of the native program.
    bool dos;
    std::string dos_file;
    bool count_instructions;        // count every instruction of the DOS program
    bool dos_exact_cycles;          // every frame read a bus cycle too, at MMIO speed
    uint64_t dos_max_instructions;  // 0: no limit
    double dos_max_seconds;
};

// Generous enough for every bank at 99 runs; it only stops a runaway
// program. The instruction limit (0: none) is set with --max-instructions.
constexpr double BENCH_DOS_MAX_SECONDS = 3600;

// Fills `out` from the bench's argv; false with a message in `error` when a
// word is malformed, unknown or out of range.
bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error);
// The bench usage text.
const char* bench_usage();

#endif
