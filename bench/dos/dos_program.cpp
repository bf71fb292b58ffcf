// The .COM, its PSP and conventional memory for the DOS runner.
#include "bench/dos/dos_program.h"

#include <cstdio>
#include <cstring>

#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_runner.h"

namespace {

enum { PSP_TAIL = 0x80, TAIL_MAX = 126, CR = 0x0D };

}  // namespace

std::vector<uint8_t> dos_read_program(const std::string& path) {
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) throw SimError("cannot open the DOS program " + path);
    std::vector<uint8_t> data(DOS_COM_MAX + 1);
    size_t n = fread(data.data(), 1, data.size(), f);
    fclose(f);
    if (n == 0) throw SimError("the DOS program " + path + " is empty");
    if (n > DOS_COM_MAX)
        throw SimError("the DOS program " + path + " is larger than a .COM can be (65280 bytes)");
    data.resize(n);
    return data;
}

// The PSP as the program reads it: int 20h at 0, the top of memory at 2,
// the command tail at 80h (the words after one blank, ended by CR).
void dos_build_psp(uint8_t* psp, const std::vector<std::string>& words) {
    psp[0x00] = INT_OPCODE;
    psp[0x01] = 0x20;
    uint16_t top = (uint16_t)(DOS_RAM_SIZE >> 4);
    psp[0x02] = (uint8_t)top;
    psp[0x03] = (uint8_t)(top >> 8);
    std::string tail;
    for (const std::string& w : words) tail += " " + w;
    if (tail.size() > TAIL_MAX) throw SimError("the command tail is longer than 126 characters");
    psp[PSP_TAIL] = (uint8_t)tail.size();
    memcpy(psp + PSP_TAIL + 1, tail.data(), tail.size());
    psp[PSP_TAIL + 1 + tail.size()] = CR;
}

// The pages that hold the PSP and the program's image are mapped as
// memory, where code must be; the rest of conventional memory, from the
// page after the image (data past it and the stack) up, is reached through
// the one MMIO region of dos_map_upper_memory instead, because the emulator
// takes about 120-290 ns for a store to mapped memory and 40-80 ns for an
// MMIO call, and the program stores to its stack all the time. Code run
// from there stops the emulator with an error, not go wrong quietly.
uint32_t dos_map_program_pages(DosRunner& r, uint32_t psp_linear, uint32_t image_size) {
    uint32_t page = DOS_PAGE_SIZE;
    uint32_t end = (psp_linear + DOS_COM_OFFSET + image_size + page - 1) & ~(page - 1);
    dos_check(uc_mem_map_ptr(r.uc, 0, end, UC_PROT_ALL, r.ram.data()), "map RAM");
    return end;
}
