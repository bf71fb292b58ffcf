// Loading a DOS program as DOS does: the PSP with the command tail and the
// end of the program's memory, a .COM behind it or an executable's image
// with its relocations, the registers DOS starts it with, and the
// conventional memory it runs in.
#ifndef BENCH_DOS_PROGRAM_H
#define BENCH_DOS_PROGRAM_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/program_file.h"
#include "bench/dos/dos_run_state.h"

// Where the program was put and how it starts.
struct DosLoad {
    uint16_t cs, ip, ss, sp;  // DS = ES = the PSP
    uint32_t image_end;       // linear address past the image's last byte
};

// Puts the PSP at DOS_PSP_SEG and the program's image into the runner's
// RAM, and says where it starts.
DosLoad dos_load_program(DosRunner& r, const DosFile& file, const std::vector<std::string>& words);

// The PSP as the program reads it, written at `psp`: `memory_top` is the
// segment past the memory DOS gave the program.
void dos_build_psp(uint8_t* psp, const std::vector<std::string>& words, uint16_t memory_top);

// Maps conventional memory from 0 to the end of the page that holds
// `image_end` as the runner's RAM, and returns that end.
uint32_t dos_map_program_pages(DosRunner& r, uint32_t image_end);

#endif
