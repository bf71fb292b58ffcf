// The DOS runner's instruction counts per page step (--count-instructions):
// how many instructions the program spends from one tested byte of the
// frame to the next, and over a whole step from page select to page select.
#ifndef BENCH_DOS_STEP_STATS_H
#define BENCH_DOS_STEP_STATS_H

#include <unicorn/unicorn.h>

#include <cstdint>

// The code hook that counts every instruction.
void dos_count_instruction(uc_engine* uc, uint64_t address, uint32_t size, void* data);

// A page select: the step before it ends and a new one starts.
void dos_open_step();
// Ends the step in progress; a healthy one (all 16 KB of the page touched
// once, in one direction, or each byte read and written a number of times)
// adds to the phase it belongs to.
void dos_close_step();

// An upper-memory access at `linear`, counted when it is in the frame.
void dos_note_frame_access(uint32_t linear, bool write);

#endif
