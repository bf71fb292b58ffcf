// The string runs into upper memory done whole. The emulator runs a `rep`
// instruction one step per byte, each a translated block of its own and,
// into upper memory, a call of the memory callback: the bank tests' fills
// and the picture's runs of one byte are most of a run's stores. A code
// hook at each place of the image that holds such an instruction does the
// run's bytes at its first step, as the steps would, and leaves CX at 0, so
// that the instruction then makes no step of its own.
//
// Exact because the bus sees the same cycles in the same order: `count`
// byte writes ascending from ES:DI (a run of one byte for stosb, the bytes
// of DS:SI for movsb), and the registers end as the steps leave them (DI,
// and SI, past the run, CX 0). Only the plain case is done so: 16-bit
// addresses that do not wrap within their segment, the direction flag clear,
// every byte written to upper memory and, for movsb, every byte read from
// conventional memory, which is on no device of the bus in either build;
// any other run is left to the emulator, step by step.
#include "bench/dos/dos_string_runs.h"

#include <algorithm>

#include "bench/dos/dos_run_state.h"
#include "simpc/bus.h"

namespace {

enum : uint8_t { REP_PREFIX = 0xF3, STOSB_OPCODE = 0xAA, MOVSB_OPCODE = 0xA4 };
enum : uint16_t { DIRECTION_FLAG = 0x0400 };
enum : uint32_t { SEGMENT_SIZE = 0x10000 };

bool string_run_at(const std::vector<uint8_t>& ram, uint32_t at) {
    return at + 1 < ram.size() && ram[at] == REP_PREFIX &&
           (ram[at + 1] == STOSB_OPCODE || ram[at + 1] == MOVSB_OPCODE);
}

// The bytes of a run that land in the page frame's own region: the runner
// counts the frame's accesses of a page step for its guess of the next.
void note_frame_writes(uint32_t start, uint32_t count) {
    DosRunner& r = *dos_runner;
    if (!r.frame_block) return;
    uint32_t from = std::max(start, r.frame_block);
    uint32_t to = std::min(start + count, r.frame_block + SIM_BLOCK_SIZE);
    if (to > from) r.frame_writes += to - from;
}

}  // namespace

void dos_hook_string_runs(uc_engine* uc, uint32_t start, uint32_t end) {
    DosRunner& r = *dos_runner;
    if (r.counting || r.max_instructions) return;
    end = std::min<uint32_t>(end, (uint32_t)r.ram.size());
    for (uint32_t at = start; at + 1 < end; at++) {
        if (!string_run_at(r.ram, at)) continue;
        uc_hook hook;
        dos_check(uc_hook_add(uc, &hook, UC_HOOK_CODE, (void*)dos_string_run, nullptr, at, at),
                  "string run hook");
    }
}

void dos_string_run(uc_engine* uc, uint64_t address, uint32_t, void*) {
    DosRunner& r = *dos_runner;
    uint32_t at = (uint32_t)address;
    // The code may have changed since the hook was set.
    if (!string_run_at(r.ram, at)) return;
    bool stosb = r.ram[at + 1] == STOSB_OPCODE;
    uint16_t count = dos_reg16(uc, UC_X86_REG_CX);
    if (count == 0 || (dos_reg16(uc, UC_X86_REG_FLAGS) & DIRECTION_FLAG)) return;
    uint16_t di = dos_reg16(uc, UC_X86_REG_DI), si = dos_reg16(uc, UC_X86_REG_SI);
    if ((uint32_t)di + count > SEGMENT_SIZE || (!stosb && (uint32_t)si + count > SEGMENT_SIZE))
        return;
    uint32_t dest = ((uint32_t)dos_reg16(uc, UC_X86_REG_ES) << 4) + di;
    uint32_t source = ((uint32_t)dos_reg16(uc, UC_X86_REG_DS) << 4) + si;
    if (dest < DOS_UPPER_START || dest + count > DOS_UPPER_END) return;
    if (!stosb && source + count > r.ram.size()) return;
    uint16_t ip = (uint16_t)(at - ((uint32_t)dos_reg16(uc, UC_X86_REG_CS) << 4));
    dos_guarded(ip, [&] {
        if (stosb) {
            simbus_mem_write_run(dest, count, (uint8_t)dos_reg16(uc, UC_X86_REG_AX));
        } else {
            for (uint32_t i = 0; i < count; i++) simbus_mem_write(dest + i, r.ram[source + i]);
        }
    });
    if (!r.error.empty() || r.stopped) return;
    note_frame_writes(dest, count);
    dos_set_reg16(uc, UC_X86_REG_DI, (uint16_t)(di + count));
    if (!stosb) dos_set_reg16(uc, UC_X86_REG_SI, (uint16_t)(si + count));
    dos_set_reg16(uc, UC_X86_REG_CX, 0);
}
