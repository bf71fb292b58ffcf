// A DOS program file as DOS reads it: an MZ executable when it starts with
// the header's signature, whatever its name; any other file a .COM image.
// Also where DOS puts a program in conventional memory, which decides
// whether an executable's memory needs can be met, and the check of a
// --dos file before the run, so that a file that cannot be a program is a
// bad input and not a bench error.
#ifndef BENCH_PROGRAM_FILE_H
#define BENCH_PROGRAM_FILE_H

#include <cstdint>
#include <string>
#include <vector>

enum : uint32_t {
    DOS_PSP_SEG = 0x1000,  // where the program is loaded, as DOS would choose
    DOS_PSP_PARAGRAPHS = 0x10,
    DOS_COM_OFFSET = 0x100,
    DOS_COM_MAX = 0xFF00,  // a .COM fills its segment from 100h up to FFFFh less the stack
    DOS_RAM_SIZE = 640 * 1024,
    // Paragraphs from the PSP to the end of conventional memory.
    DOS_FREE_PARAGRAPHS = (DOS_RAM_SIZE >> 4) - DOS_PSP_SEG,
};

struct DosFile {
    bool exe;
    // What DOS copies behind the PSP: a .COM whole, an executable's load
    // module (the file after its header, as long as the header says).
    std::vector<uint8_t> image;
    // An executable's header: the paragraphs it needs and wants past the
    // image (both 0: load it at the top of memory), where it starts and its
    // stack (CS and SS from the image's first paragraph), and the words that
    // get the image's segment added (segment << 16 | offset, from the
    // image's start).
    uint16_t min_alloc, max_alloc;
    uint16_t cs, ip, ss, sp;
    std::vector<uint32_t> relocations;
};

// Reads the file at `path` and parses it as DOS would load it; false, with
// why in `error` (the words a refusal of the file prints), when it cannot
// be read or DOS could not run it from the bench's PSP.
bool dos_file_load(const std::string& path, DosFile& file, std::string& error);

// The same for bytes already read.
bool dos_file_parse(const std::vector<uint8_t>& bytes, DosFile& file, std::string& error);

// The image's paragraphs, rounded up.
uint32_t dos_file_image_paragraphs(const DosFile& file);

// True when `path` names a regular file that can be read and that DOS
// could load: an executable whose header holds and whose memory fits, or a
// .COM of 1 to 65,280 bytes; else false and why in `error`.
bool bench_program_file_check(const std::string& path, std::string& error);

// True when both files can be read and hold the same bytes: a copy of the
// build's BANKTEST.EXE is BANKTEST whatever its path or name.
bool bench_program_same_bytes(const std::string& a, const std::string& b);

#endif
