// The bench command line: the simulated card, faults, scripted keys and the
// words that go on to the program.
#ifndef BENCH_OPTIONS_H
#define BENCH_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/exit_codes.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"

// The build's BANKTEST.EXE, which --dos runs when no file is given (in the
// current directory for a build of the options alone).
extern const char BENCH_BANKTEST_EXE[];

// The bench's own version, for --version and the results file.
#define BENCH_VERSION "1.1"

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
    // The ROM's 8x8 glyphs of codes 00h-7Fh from --rom-font FILE, and the
    // file; empty for the font the build converted.
    std::vector<uint8_t> rom_font;
    std::string rom_font_path;
    // The --fault and --card-fault words as given, for the results file.
    std::vector<std::string> fault_words;
    std::vector<std::string> card_fault_words;
    // Keys released by page count, in the order of their counts, and the
    // words that asked for them (for the summary and the results file).
    std::vector<SimScriptedKey> keys;
    std::vector<std::string> key_words;
    // Keys pressed at the wait for the key that ends the result screen.
    std::vector<SimScriptedKey> result_keys;
    std::vector<std::string> result_key_words;
    std::vector<std::string> program_args;
    std::vector<BenchShot> screenshots;
    bool no_screenshot;  // --screenshot none
    bool headless;
    BenchBusSpeed bus_speed;
    bool help;
    bool version;
    std::string results_path;    // --results FILE.json, "" for none
    std::string error_map_path;  // --error-map FILE.png, "" for none
    // The bench's own words as given, for the results file.
    std::vector<std::string> command_line;
    // Notes on words the parse took but the user may not have meant so: a
    // bench option after "--", which goes to the program.
    std::vector<std::string> notes;
    // Run a DOS .COM through the CPU emulator instead of the native program.
    bool dos;
    std::string dos_file;
    bool count_instructions;         // count every instruction of the DOS program
    bool dos_exact_cycles;           // every access a bus cycle (the default), whatever else
    bool dos_uncounted_frame_reads;  // a healthy page's read-back as plain memory, uncounted
    uint64_t dos_max_instructions;   // 0: no limit
    double dos_max_seconds;          // the time limit of a --dos run
    double native_max_seconds;       // of a native run: --max-seconds, 0 when not given
};

// The time limit of a DOS run: the largest real run (eight healthy banks,
// 99 runs) took 180-203 s on the emulated CPU on the shared build machine, so
// this leaves about three times that and still stops a runaway program
// within minutes. The instruction limit (0: none) is set with
// --max-instructions.
constexpr double BENCH_DOS_MAX_SECONDS = 600;

// Fills `out` from the bench's argv; false with a message in `error` when a
// word is malformed, unknown or out of range, or contradicts another.
bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error);
// The bench usage text.
const char* bench_usage();

#endif
