// The .COM, its PSP and conventional memory for the DOS runner.
#include "bench/dos_program.h"

#include <cstdio>
#include <cstring>

#include "bench/dos_runner.h"

namespace {

enum { PSP_TAIL = 0x80, TAIL_MAX = 126, CR = 0x0D, INT_OPCODE = 0xCD };

// Stack and data memory: plain host memory behind MMIO (see below).
uint64_t data_read(uc_engine*, uint64_t offset, unsigned size, void* base) {
    uint64_t value = 0;
    memcpy(&value, (uint8_t*)base + offset, size);  // the host is little-endian like the PC
    return value;
}

void data_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* base) {
    memcpy((uint8_t*)base + offset, &value, size);
}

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

// Conventional memory is the host buffer `ram` throughout. The pages that
// hold the program's image are mapped as memory, where code must be; the
// rest of its segment (data past the image and the stack) is reached through
// MMIO callbacks instead, because the emulator takes about 290 ns for a
// store to mapped memory and 80 ns for an MMIO call, and the program stores
// to its stack all the time. Code run from there would stop the emulator
// with an error, not go wrong quietly.
void dos_map_conventional_memory(DosRunner& r, uint32_t psp_linear, uint32_t image_size) {
    uint32_t page = 0x1000;
    uint32_t data_start = (psp_linear + DOS_COM_OFFSET + image_size + page - 1) & ~(page - 1);
    uint32_t data_end = psp_linear + 0x10000;
    dos_check(uc_mem_map_ptr(r.uc, 0, data_start, UC_PROT_ALL, r.ram.data()), "map RAM");
    if (data_end > data_start)
        dos_check(uc_mmio_map(r.uc, data_start, data_end - data_start, data_read,
                              &r.ram[data_start], data_write, &r.ram[data_start]),
                  "map the stack");
    dos_check(
        uc_mem_map_ptr(r.uc, data_end, DOS_RAM_SIZE - data_end, UC_PROT_ALL, &r.ram[data_end]),
        "map RAM");
}
