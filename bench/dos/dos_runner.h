// Runs a DOS program (a .COM or an MZ executable) instruction by instruction on the simulated PC,
// through a CPU emulator: its ports, the upper memory and int 10h/21h all
// reach the same devices as the native build.
#ifndef BENCH_DOS_RUNNER_H
#define BENCH_DOS_RUNNER_H

#include <cstdint>

#include "bench/cli/options.h"
#include "bench/cli/program_file.h"
#include "simpc/sim_error.h"

enum : uint32_t {
    DOS_UPPER_START = 0xA0000,  // video memory, adapter ROMs, the page frame, BIOS ROM
    DOS_UPPER_END = 0x100000,
    DOS_UPPER_BLOCKS = (DOS_UPPER_END - DOS_UPPER_START) / 16384,
    DOS_PAGE_SIZE = 4096,  // the emulator's page, the unit of its memory lookups
};

// What the frame and step counters of a healthy page step found: the
// instructions from one tested byte to the next, and over the whole step
// from page select to page select (key poll and progress panel included).
struct DosPhaseCounts {
    uint64_t steps;
    uint64_t loop_instructions;  // from the first to the last frame access of each step
    uint64_t loop_bytes;         // frame accesses after the first of each step
    uint64_t step_instructions;  // from page select to the next page select
    uint64_t step_bytes;
    // What the steps did besides their frame accesses: port cycles (the
    // page select, the VGA's registers), video memory cycles (the panel) and
    // software interrupts (DOS and BIOS calls: the key poll); and the same
    // of the steps that drew (made a video memory cycle).
    uint64_t port_cycles, video_cycles, interrupts;
    uint64_t drawn_steps, drawn_instructions, drawn_port_cycles, drawn_video_cycles,
        drawn_interrupts;
    // The bytes of the instructions besides the loops, all steps and drawing ones.
    uint64_t besides_bytes, drawn_bytes;
};

struct DosRunStats {
    uint64_t instructions;       // counted only with options.count_instructions
    bool frame_reads_uncounted;  // some frame reads were plain loads, no bus cycles
    // Steps that write every byte of the page once, that read every byte
    // once, and that read and write every byte a number of times each (the
    // thorough test's march).
    DosPhaseCounts write_phase, verify_phase, march_phase;
};

extern DosRunStats dos_stats;

// A run past the time or instruction limit: cut short by the bench, not an
// error of the bench.
struct DosLimit : SimError {
    explicit DosLimit(const std::string& what) : SimError(what) {}
};

// Loads options.dos_file as DOS loads a .COM or an MZ executable, with the
// program words as its command tail, runs it to its exit and returns the exit code. Anything the
// bench cannot serve or a CPU fault is a SimError naming it and CS:IP, a
// run past the limits a DosLimit; the window closed or a signal is a
// SimStop. Needs bench_machine_setup first.
int bench_run_dos(const BenchOptions& options);

#endif
