// The DOS runner's port, interrupt and fault hooks.
#include "bench/dos/dos_hooks.h"

#include <cstdio>

#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_step_stats.h"
#include "bench/dos/dos_upper_memory.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "simpc/dos_console.h"
#include "simpc/dos_services.h"

namespace {

SimRegs read_regs(uc_engine* uc) {
    SimRegs r = {};
    r.ax = dos_reg16(uc, UC_X86_REG_AX);
    r.bx = dos_reg16(uc, UC_X86_REG_BX);
    r.cx = dos_reg16(uc, UC_X86_REG_CX);
    r.dx = dos_reg16(uc, UC_X86_REG_DX);
    r.si = dos_reg16(uc, UC_X86_REG_SI);
    r.di = dos_reg16(uc, UC_X86_REG_DI);
    r.bp = dos_reg16(uc, UC_X86_REG_BP);
    r.ds = dos_reg16(uc, UC_X86_REG_DS);
    r.es = dos_reg16(uc, UC_X86_REG_ES);
    r.flags = dos_reg16(uc, UC_X86_REG_FLAGS);
    return r;
}

// The upper halves of the 32-bit registers are left as they were.
void write_regs(uc_engine* uc, const SimRegs& r) {
    const int regs[] = {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,
                        UC_X86_REG_SI, UC_X86_REG_DI, UC_X86_REG_BP};
    const uint16_t values[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp};
    for (size_t i = 0; i < sizeof regs / sizeof regs[0]; i++) dos_set_reg16(uc, regs[i], values[i]);
    if (r.es != dos_reg16(uc, UC_X86_REG_ES)) dos_set_reg16(uc, UC_X86_REG_ES, r.es);
    if (r.ds != dos_reg16(uc, UC_X86_REG_DS)) dos_set_reg16(uc, UC_X86_REG_DS, r.ds);
    dos_set_reg16(uc, UC_X86_REG_FLAGS, r.flags);
}

const char* exception_name(uint32_t vector) {
    switch (vector) {
        case 0:
            return "divide error";
        case 1:
            return "debug trap";
        case 3:
            return "breakpoint";
        case 4:
            return "overflow";
        case 5:
            return "bound range exceeded";
        case 6:
            return "invalid opcode";
        case 7:
            return "no coprocessor";
        case 8:
            return "double fault";
        case 12:
            return "stack fault";
        case 13:
            return "general protection fault";
        case 16:
            return "coprocessor error";
        case 17:
            return "alignment check";
        default:
            return "CPU exception";
    }
}

}  // namespace

// --- Port I/O: a wide access is byte cycles at ascending ports ---

uint32_t dos_port_in(uc_engine*, uint32_t port, int size, void*) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++)
        value |= (uint32_t)simbus_port_read((uint16_t)(port + i)) << (8 * i);
    return value;
}

void dos_port_out(uc_engine* uc, uint32_t port, int size, uint32_t value, void*) {
    uint64_t page_writes = simcard.page_writes;
    dos_guarded(dos_current_ip(uc), [&] {
        for (int i = 0; i < size; i++)
            simbus_port_write((uint16_t)(port + i), (uint8_t)(value >> (8 * i)));
        if (simcard.page_writes != page_writes) dos_map_frame_block();
    });
    if (dos_runner->counting && simcard.page_writes != page_writes) dos_open_step();
}

// --- Interrupts: int 10h, 1Ah, 21h and 2Fh are served, anything else ends the run ---

void dos_interrupt(uc_engine* uc, uint32_t vector, void*) {
    uint16_t cs = dos_reg16(uc, UC_X86_REG_CS), ip = dos_current_ip(uc);
    // A software interrupt leaves IP past its two bytes; a CPU fault leaves
    // it on the faulting instruction.
    bool software = dos_ram_byte(cs, (uint16_t)(ip - 2)) == INT_OPCODE &&
                    dos_ram_byte(cs, (uint16_t)(ip - 1)) == vector;
    char text[96];
    if (!software) {
        snprintf(text, sizeof text, "CPU fault: %s (vector %02Xh) at %s", exception_name(vector),
                 vector, dos_cs_ip(uc, ip).c_str());
        dos_fail(text);
        return;
    }
    uint16_t at = (uint16_t)(ip - 2);
    // int 20h, also what a .COM's final `ret` reaches through the PSP: the
    // end of the program with exit code 0.
    if (vector == 0x20) {
        simcon_exit(0);
        uc_emu_stop(uc);
        return;
    }
    if (vector != 0x10 && vector != 0x21 && vector != 0x1A && vector != 0x2F) {
        snprintf(text, sizeof text, "unhandled interrupt int %02Xh at %s", vector,
                 dos_cs_ip(uc, at).c_str());
        dos_fail(text);
        return;
    }
    dos_runner->step_interrupts++;
    SimRegs r = read_regs(uc);
    dos_guarded(at, [&] {
        if (vector == 0x10)
            simbios_int10(r);
        else if (vector == 0x1A)
            simclock_int1a(r);
        else if (vector == 0x2F)
            simclock_int2f(r);
        else
            simdos_int21(r);
    });
    if (!dos_runner->error.empty() || dos_runner->stopped) return;
    write_regs(uc, r);
    if (simcon.exited) uc_emu_stop(uc);
}

// An access where nothing is mapped (past 1 MB through a 32-bit address, or
// code fetched from MMIO). IP is the faulting instruction's only in a run
// with exact IPs (see dos_sync_ip); in any other it is the start of the
// instruction's translated block, and the run is made again.
bool dos_invalid_memory(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t,
                        void*) {
    bool fetch = type == UC_MEM_FETCH_UNMAPPED || type == UC_MEM_FETCH_PROT;
    char text[160];
    // The emulator does not wrap IP at the end of the segment, as a real CPU
    // would, but goes on at the next linear address: a fetch there is past
    // the program's code, whichever memory lies there.
    uint32_t cs_linear = (uint32_t)dos_reg16(uc, UC_X86_REG_CS) << 4;
    if (fetch && address >= cs_linear + 0x10000) {
        snprintf(text, sizeof text,
                 "the program ran off the end of its 64 KB code segment %04Xh, into %05llXh",
                 cs_linear >> 4, (unsigned long long)address);
        dos_fail(text);
        return false;
    }
    dos_runner->fault_in_block = !dos_runner->exact_ip;
    const char* what = fetch ? "code fetch" : type == UC_MEM_WRITE_UNMAPPED ? "write" : "read";
    snprintf(text, sizeof text, "CPU fault: %s of %d byte(s) at %05llXh, %s, at %s", what, size,
             (unsigned long long)address, fetch ? "where no code can run" : "outside memory",
             dos_cs_ip(uc, dos_current_ip(uc)).c_str());
    dos_fail(text);
    return false;
}

void dos_sync_ip(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void*) {}

bool dos_invalid_instruction(uc_engine* uc, void*) {
    dos_fail("CPU fault: invalid opcode at " + dos_cs_ip(uc, dos_current_ip(uc)));
    return false;
}
