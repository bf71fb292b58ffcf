// What a DOS run counted of its page steps, for the bench's report of
// instructions per tested byte. Data only: the step counter fills it, the
// bench executable reads it through the runner's module.
#ifndef BENCH_DOS_STATS_H
#define BENCH_DOS_STATS_H

#include <cstdint>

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

#endif
