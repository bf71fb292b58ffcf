// The DOS runner's string runs into upper memory: a `rep stosb` or `rep
// movsb` whose bytes all go to upper memory (the page frame, video memory)
// is done whole, at its first step, as the same byte cycles on the bus,
// instead of one emulated step per byte.
#ifndef BENCH_DOS_DOS_STRING_RUNS_H
#define BENCH_DOS_DOS_STRING_RUNS_H

#include <unicorn/unicorn.h>

#include <cstdint>

// Hooks every place of the program's image [start, end) that holds the
// bytes of a `rep stosb` or `rep movsb`, so that one that runs there as an
// instruction is done whole (dos_string_run). None while the instructions
// are counted or limited: each step counts as one there.
void dos_hook_string_runs(uc_engine* uc, uint32_t start, uint32_t end);

// The code hook of such a place.
void dos_string_run(uc_engine* uc, uint64_t address, uint32_t size, void* user);

#endif
