// The memory of a DOS run above the program's image: the rest of
// conventional memory, and upper memory (video memory, adapter ROMs, the
// page frame, BIOS ROM) behind the simulated bus, every access a bus cycle;
// unless every frame access is to be an MMIO call (--exact-cycles), the
// frame's block remapped at each page select.
#ifndef BENCH_DOS_UPPER_MEMORY_H
#define BENCH_DOS_UPPER_MEMORY_H

#include <unicorn/unicorn.h>

#include <cstdint>

// Maps linear addresses `from` (a page boundary below A0000h) to FFFFFh;
// with the frame guess, the frame's block at segment `frame_seg` (0: none)
// on its own.
void dos_map_upper_memory(uint32_t from, uint16_t frame_seg);

// Maps the frame's block as the card has it now, after every page select;
// nothing without the frame guess.
void dos_map_frame_block();

// The hook for a write to the frame while it is mapped read-only.
bool dos_plain_frame_write(uc_engine* uc, uc_mem_type type, uint64_t address, int size,
                           int64_t value, void* data);

// The hook for a load from the frame while it is mapped as plain storage.
void dos_plain_frame_read(uc_engine* uc, uc_mem_type type, uint64_t address, int size,
                          int64_t value, void* data);

#endif
