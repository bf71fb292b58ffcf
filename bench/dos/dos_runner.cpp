// The .COM runner: ties its parts together. The program and its PSP in
// 640 KB of conventional memory (dos_program), upper memory behind the
// simulated bus (dos_upper_memory), IN/OUT, int 10h and int 21h on the same
// devices the native build calls and every other way out of the program a
// bench error with its CS:IP (dos_hooks), the per-step instruction counts
// (dos_step_stats), the limits and the re-run that names a fault's
// instruction (dos_watchdog).
#include "bench/dos/dos_runner.h"

#include <unicorn/unicorn.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/dos/dos_hooks.h"
#include "bench/dos/dos_program.h"
#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_step_stats.h"
#include "bench/dos/dos_string_runs.h"
#include "bench/dos/dos_upper_memory.h"
#include "bench/dos/dos_watchdog.h"
#include "bench/machine/signals.h"
#include "bench/machine/time_limit.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/dos_services.h"
#include "simpc/sim_error.h"

namespace {

// Closes the emulator and forgets the runner however the run ends.
struct RunnerScope {
    DosRunner* r;
    ~RunnerScope() {
        if (r->uc) uc_close(r->uc);
        dos_runner = nullptr;
    }
};

void add_hooks(DosRunner& r, bool exact_ip) {
    uc_engine* uc = r.uc;
    uc_hook hook;
    dos_check(
        uc_hook_add(uc, &hook, UC_HOOK_INSN, (void*)dos_port_in, nullptr, 1, 0, UC_X86_INS_IN),
        "IN hook");
    dos_check(
        uc_hook_add(uc, &hook, UC_HOOK_INSN, (void*)dos_port_out, nullptr, 1, 0, UC_X86_INS_OUT),
        "OUT hook");
    dos_check(uc_hook_add(uc, &hook, UC_HOOK_INTR, (void*)dos_interrupt, nullptr, 1, 0),
              "INTR hook");
    dos_check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, (void*)dos_plain_frame_write, nullptr,
                          DOS_UPPER_START, DOS_UPPER_END - 1),
              "write hook");
    if (r.count_plain_reads && r.frame_block)
        dos_check(uc_hook_add(uc, &hook, UC_HOOK_MEM_READ, (void*)dos_plain_frame_read, nullptr,
                              r.frame_block, r.frame_block + SIM_BLOCK_SIZE - 1),
                  "frame read hook");
    if (exact_ip)
        dos_check(uc_hook_add(uc, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, (void*)dos_sync_ip,
                              nullptr, DOS_NEVER_REACHED, DOS_NEVER_REACHED),
                  "IP hook");
    dos_check(uc_hook_add(uc, &hook, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_FETCH_PROT,
                          (void*)dos_invalid_memory, nullptr, 1, 0),
              "unmapped memory hook");
    dos_check(
        uc_hook_add(uc, &hook, UC_HOOK_INSN_INVALID, (void*)dos_invalid_instruction, nullptr, 1, 0),
        "invalid instruction hook");
    // Counting costs a call per block (about 6% of a run): only when asked.
    if (r.max_instructions)
        dos_check(uc_hook_add(uc, &hook, UC_HOOK_BLOCK, (void*)dos_count_block, nullptr, 1, 0),
                  "block hook");
    if (r.counting)
        dos_check(uc_hook_add(uc, &hook, UC_HOOK_CODE, (void*)dos_count_instruction, nullptr, 1, 0),
                  "code hook");
}

int run_once(const BenchOptions& options, bool exact_ip) {
    dos_stats = DosRunStats{};
    DosFile program;
    std::string unloadable;
    if (!dos_file_load(options.dos_file, program, unloadable))
        throw SimError("cannot load the DOS program " + options.dos_file + ": " + unloadable);
    DosRunner r = {};
    r.ram.assign(DOS_RAM_SIZE, 0);
    r.counting = options.count_instructions;
    r.max_instructions = options.dos_max_instructions;
    r.exact_ip = exact_ip;
    dos_runner = &r;
    RunnerScope scope{&r};
    simdos_attach(r.ram.data(), DOS_RAM_SIZE);

    DosLoad load = dos_load_program(r, program, options.program_args);

    dos_check(uc_open(UC_ARCH_X86, UC_MODE_16, &r.uc), "open");
    uc_engine* uc = r.uc;
    uint32_t image_end = dos_map_program_pages(r, load.image_end);
    r.guess_frame_reads = !options.dos_exact_cycles;
    r.count_plain_reads = !options.dos_uncounted_frame_reads;
    dos_map_upper_memory(image_end, simcard.cfg.present ? simcard.cfg.frame_seg : 0);
    add_hooks(r, exact_ip);
    dos_hook_string_runs(uc, 0, load.image_end);

    dos_set_reg16(uc, UC_X86_REG_CS, load.cs);
    dos_set_reg16(uc, UC_X86_REG_IP, load.ip);
    dos_set_reg16(uc, UC_X86_REG_SS, load.ss);
    dos_set_reg16(uc, UC_X86_REG_SP, load.sp);
    dos_set_reg16(uc, UC_X86_REG_DS, DOS_PSP_SEG);
    dos_set_reg16(uc, UC_X86_REG_ES, DOS_PSP_SEG);

    // Each run of the program, the re-run that names a fault's address
    // too, has the whole time limit.
    bench_time_limit_start(options.dos_max_seconds);
    DosWatchdog watchdog(uc);
    // The end address is none a real-mode program can reach: only an exit,
    // an error or the watchdog stops the run.
    uc_err err =
        uc_emu_start(uc, ((uint32_t)load.cs << 4) + load.ip, DOS_UPPER_END + 0x10000, 0, 0);
    bool timed_out = watchdog.finish();
    dos_stats.frame_reads_uncounted = r.frame_reads_uncounted;
    if (r.counting) {
        dos_close_step();
        dos_stats.instructions = r.instructions;
    }
    uint16_t ip = dos_current_ip(uc);
    if (!r.error.empty() && r.limit_hit) throw DosLimit(r.error);
    if (!r.error.empty() && r.fault_in_block) throw DosFaultInBlock(r.error);
    if (!r.error.empty()) throw SimError(r.error);
    if (r.stopped) throw r.stop;
    bench_signals_check();
    if (err != UC_ERR_OK)
        throw SimError(std::string("CPU fault: ") + uc_strerror(err) + " at " + dos_cs_ip(uc, ip));
    if (simcon.exited) return simcon.exit_code;
    char text[128];
    if (timed_out) {
        snprintf(text, sizeof text, "the program ran past the time limit of %.0f s at %s",
                 options.dos_max_seconds, dos_cs_ip(uc, ip).c_str());
        throw DosLimit(text);
    }
    // The CPU stops past a HLT: the address is the instruction's own.
    uint16_t hlt_ip = (uint16_t)(ip - 1);
    if (dos_ram_byte(dos_reg16(uc, UC_X86_REG_CS), hlt_ip) == HLT_OPCODE)
        snprintf(text, sizeof text, "the program halted (HLT) at %s",
                 dos_cs_ip(uc, hlt_ip).c_str());
    else
        snprintf(text, sizeof text, "the program stopped without an exit at %s",
                 dos_cs_ip(uc, ip).c_str());
    throw SimError(text);
}

}  // namespace

int bench_run_dos(const BenchOptions& options) { return dos_run_finding_fault(options, run_once); }
