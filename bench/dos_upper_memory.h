// Upper memory (video memory, adapter ROMs, the page frame, BIOS ROM) of a
// DOS run behind the simulated bus: every access a bus cycle, the frame's
// block remapped at each page select.
#ifndef BENCH_DOS_UPPER_MEMORY_H
#define BENCH_DOS_UPPER_MEMORY_H

#include <unicorn/unicorn.h>

#include <cstdint>

// Maps A0000h-FFFFFh, with the frame's block at segment `frame_seg` (0:
// none) on its own.
void dos_map_upper_memory(uint16_t frame_seg);

// Maps the frame's block as the card has it now; after every page select.
void dos_map_frame_block();

// The hook for a write to the frame while it is mapped read-only.
bool dos_plain_frame_write(uc_engine* uc, uc_mem_type type, uint64_t address, int size,
                           int64_t value, void* data);

#endif
