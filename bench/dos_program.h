// Loading a DOS .COM as DOS does: the file, the PSP in front of it with the
// command tail, and the conventional memory the program runs in.
#ifndef BENCH_DOS_PROGRAM_H
#define BENCH_DOS_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/dos_run_state.h"

// The program's image; a SimError when it cannot be read, is empty or is
// larger than a .COM can be.
std::vector<uint8_t> dos_read_program(const std::string& path);

// The PSP as the program reads it, written at `psp`.
void dos_build_psp(uint8_t* psp, const std::vector<std::string>& words);

// Maps the runner's conventional memory, the program's image at psp_linear
// + 100h being `image_size` bytes long.
void dos_map_conventional_memory(DosRunner& r, uint32_t psp_linear, uint32_t image_size);

#endif
