// Loading a DOS .COM as DOS does: the file, the PSP in front of it with the
// command tail, and the conventional memory the program runs in.
#ifndef BENCH_DOS_PROGRAM_H
#define BENCH_DOS_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/dos/dos_run_state.h"

// The program's image; a SimError when it cannot be read, is empty or is
// larger than a .COM can be.
std::vector<uint8_t> dos_read_program(const std::string& path);

// The PSP as the program reads it, written at `psp`.
void dos_build_psp(uint8_t* psp, const std::vector<std::string>& words);

// Maps conventional memory from 0 to the end of the page that holds the
// last byte of the program's image (at psp_linear + 100h, `image_size`
// bytes long) as the runner's RAM, and returns that end.
uint32_t dos_map_program_pages(DosRunner& r, uint32_t psp_linear, uint32_t image_size);

#endif
