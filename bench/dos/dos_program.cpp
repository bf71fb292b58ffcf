// A DOS program, its PSP and conventional memory for the DOS runner.
#include "bench/dos/dos_program.h"

#include <cstring>

#include "bench/dos/dos_run_state.h"

namespace {

enum { PSP_MEMORY_TOP = 0x02, PSP_TAIL = 0x80, TAIL_MAX = 126, CR = 0x0D };

// The paragraphs DOS gives an executable, PSP included: what its header
// wants past the image, as far as there is memory (the header's need was
// checked with the file); everything when it asks to be loaded high.
uint32_t exe_block(const DosFile& file) {
    if (file.min_alloc == 0 && file.max_alloc == 0) return DOS_FREE_PARAGRAPHS;
    uint32_t want = DOS_PSP_PARAGRAPHS + dos_file_image_paragraphs(file) + file.max_alloc;
    return want < DOS_FREE_PARAGRAPHS ? want : DOS_FREE_PARAGRAPHS;
}

}  // namespace

DosLoad dos_load_program(DosRunner& r, const DosFile& file, const std::vector<std::string>& words) {
    uint32_t psp_linear = DOS_PSP_SEG << 4;
    DosLoad load = {};
    if (!file.exe) {
        // A .COM gets all the memory there is and its segment to itself.
        dos_build_psp(&r.ram[psp_linear], words, DOS_RAM_SIZE >> 4);
        memcpy(&r.ram[psp_linear + DOS_COM_OFFSET], file.image.data(), file.image.size());
        load.cs = load.ss = DOS_PSP_SEG;
        load.ip = DOS_COM_OFFSET;
        load.sp = 0xFFFE;  // the zero word DOS pushes is already there
        load.image_end = psp_linear + DOS_COM_OFFSET + (uint32_t)file.image.size();
        return load;
    }
    uint32_t block = exe_block(file);
    uint16_t top = (uint16_t)(DOS_PSP_SEG + block);
    bool high = file.min_alloc == 0 && file.max_alloc == 0;
    uint16_t start =
        (uint16_t)(high ? top - dos_file_image_paragraphs(file) : DOS_PSP_SEG + DOS_PSP_PARAGRAPHS);
    dos_build_psp(&r.ram[psp_linear], words, top);
    uint32_t image_linear = (uint32_t)start << 4;
    memcpy(&r.ram[image_linear], file.image.data(), file.image.size());
    for (uint32_t at : file.relocations) {
        uint8_t* word = &r.ram[image_linear + (at >> 16) * 16 + (at & 0xFFFF)];
        uint16_t value = (uint16_t)((word[0] | word[1] << 8) + start);
        word[0] = (uint8_t)value;
        word[1] = (uint8_t)(value >> 8);
    }
    load.cs = (uint16_t)(start + file.cs);
    load.ip = file.ip;
    load.ss = (uint16_t)(start + file.ss);
    load.sp = file.sp;
    load.image_end = image_linear + (uint32_t)file.image.size();
    return load;
}

// The PSP as the program reads it: int 20h at 0, the top of memory at 2,
// the command tail at 80h (the words after one blank, ended by CR).
void dos_build_psp(uint8_t* psp, const std::vector<std::string>& words, uint16_t memory_top) {
    psp[0x00] = INT_OPCODE;
    psp[0x01] = 0x20;
    psp[PSP_MEMORY_TOP] = (uint8_t)memory_top;
    psp[PSP_MEMORY_TOP + 1] = (uint8_t)(memory_top >> 8);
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
uint32_t dos_map_program_pages(DosRunner& r, uint32_t image_end) {
    uint32_t page = DOS_PAGE_SIZE;
    uint32_t end = (image_end + page - 1) & ~(page - 1);
    dos_check(uc_mem_map_ptr(r.uc, 0, end, UC_PROT_ALL, r.ram.data()), "map RAM");
    return end;
}
