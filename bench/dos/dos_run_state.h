// What the parts of the DOS runner share while a program runs: the
// emulator, conventional memory, the first error, and the counters of the
// limits, the frame mapping and the step statistics. An error inside a
// hook cannot be thrown through the emulator, so the hook stops it and
// leaves the message here for the runner to throw.
#ifndef BENCH_DOS_RUN_STATE_H
#define BENCH_DOS_RUN_STATE_H

#include <unicorn/unicorn.h>

#include <cstdint>
#include <string>
#include <vector>

#include "simpc/sim_error.h"

enum : uint32_t {
    DOS_UPPER_START = 0xA0000,  // video memory, adapter ROMs, the page frame, BIOS ROM
    DOS_UPPER_END = 0x100000,
    DOS_UPPER_BLOCKS = (DOS_UPPER_END - DOS_UPPER_START) / 16384,
    DOS_PAGE_SIZE = 4096,  // the emulator's page, the unit of its memory lookups
};

enum { DOS_BLOCK_CACHE = 4096 };

// The opcodes the runner looks for in the program's memory: INT n (the PSP's
// INT 20h, a software interrupt) and HLT.
enum { INT_OPCODE = 0xCD, HLT_OPCODE = 0xF4 };

struct DosBlockSize {
    uint64_t pc;  // linear address of a translated block, 0 for none
    uint32_t instructions;
};

enum DosStepKind { DOS_STEP_NONE, DOS_STEP_WRITE, DOS_STEP_READ };

struct DosRunner {
    uc_engine* uc;
    std::vector<uint8_t> ram;
    std::string error;
    bool stopped;  // the window was closed or a signal came
    SimStop stop;
    uint64_t max_instructions;
    bool limit_hit;       // the error is the instruction limit
    bool exact_ip;        // IP is kept exact inside translated blocks
    bool fault_in_block;  // the error names the start of the faulting block
    uint64_t executed;    // instructions of the blocks entered so far
    DosBlockSize block_sizes[DOS_BLOCK_CACHE];
    bool counting;
    uint64_t instructions;       // every instruction, when counting
    uint64_t instruction_bytes;  // and their bytes
    bool guess_frame_reads;  // map a healthy page's read-back as plain memory (not --exact-cycles)
    bool frame_reads_uncounted;  // the frame was plain memory for a while
    bool count_plain_reads;      // a plain frame's loads are bus cycles through a read hook
    int split_reads;             // the aligned halves still to come of a load across a page
    uint32_t frame_block;        // linear start of the page frame's own region, 0: none
    bool frame_mapped;
    uint8_t* frame_plain;                // the storage the frame is mapped to, null for MMIO
    uint64_t frame_reads, frame_writes;  // accesses in this page step, as seen
    DosStepKind last_whole_step;         // the last page step over all 16 KB of the frame
    // The page step in progress, for the instruction counts.
    uint64_t step_start, step_start_bytes;
    uint64_t step_first_access, step_last_access;
    uint64_t step_first_access_bytes, step_last_access_bytes;
    uint64_t step_reads, step_writes;
    uint64_t step_port_start, step_video_start, step_interrupts;
    bool step_open;
};

// The run in progress, null between runs.
extern DosRunner* dos_runner;

// A SimError naming `what` unless the emulator call succeeded.
void dos_check(uc_err err, const char* what);

uint16_t dos_reg16(uc_engine* uc, int reg);
void dos_set_reg16(uc_engine* uc, int reg, uint16_t value);
uint16_t dos_current_ip(uc_engine* uc);
// "CS:IP" with the current CS and the given IP, in hex.
std::string dos_cs_ip(uc_engine* uc, uint16_t ip);
// The byte of conventional memory at seg:off, 0 past its end.
uint8_t dos_ram_byte(uint16_t seg, uint16_t off);

// Keeps the first error and stops the emulator.
void dos_fail(const std::string& message);

// Runs a device call from a hook; a SimError or the window closing stops
// the emulator instead of unwinding through it.
template <typename F>
void dos_guarded(uint16_t ip, F call) {
    try {
        call();
    } catch (const SimError& e) {
        dos_fail(std::string(e.what()) + " at " + dos_cs_ip(dos_runner->uc, ip));
    } catch (const SimStop& s) {
        dos_runner->stopped = true;
        dos_runner->stop = s;
        uc_emu_stop(dos_runner->uc);
    }
}

#endif
