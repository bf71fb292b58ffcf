// The .COM runner: a PSP and the program in 640 KB of conventional memory,
// upper memory (video memory, page frame, ROM) behind the simulated bus,
// IN/OUT on the same bus, int 10h and int 21h served by the same BIOS and
// DOS devices the native build calls, and every other way out of the
// program turned into a bench error with its CS:IP.
#include "bench/dos_runner.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/machine.h"
#include "bench/signals.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/dos_services.h"
#include "simpc/sim_error.h"

DosRunStats dos_stats;

namespace {

enum { PSP_TAIL = 0x80, TAIL_MAX = 126, CR = 0x0D, INT_OPCODE = 0xCD, HLT_OPCODE = 0xF4 };

enum { BLOCK_CACHE = 4096 };

struct DosBlockSize {
    uint64_t pc;  // linear address of a translated block, 0 for none
    uint32_t instructions;
};

enum StepKind { STEP_NONE, STEP_WRITE, STEP_READ };

// The state the hooks share. An error inside a hook cannot be thrown
// through the emulator, so the hook stops it and leaves the message here.
struct Runner {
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
    DosBlockSize block_sizes[BLOCK_CACHE];
    bool counting;
    uint64_t instructions;  // every instruction, when counting
    bool exact_cycles;      // every upper-memory access a bus cycle
    uint32_t frame_block;   // linear start of the page frame, 0 when none
    bool frame_mapped;
    uint8_t* frame_plain;                // the storage the frame is mapped to, null for MMIO
    uint64_t frame_reads, frame_writes;  // accesses in this page step, as seen
    StepKind last_whole_step;            // the last page step over all 16 KB of the frame
    // The page step in progress, for the instruction counts.
    uint64_t step_start;
    uint64_t step_first_access, step_last_access;
    uint64_t step_reads, step_writes;
    bool step_open;
};

Runner* runner;

void check(uc_err err, const char* what) {
    if (err != UC_ERR_OK)
        throw SimError(std::string("emulator: ") + what + ": " + uc_strerror(err));
}

uint16_t reg16(uc_engine* uc, int reg) {
    uint64_t value = 0;
    uc_reg_read(uc, reg, &value);
    return (uint16_t)value;
}

void set_reg16(uc_engine* uc, int reg, uint16_t value) {
    uint64_t v = value;
    uc_reg_write(uc, reg, &v);
}

std::string cs_ip(uc_engine* uc, uint16_t ip) {
    char text[16];
    snprintf(text, sizeof text, "%04X:%04X", reg16(uc, UC_X86_REG_CS), ip);
    return text;
}

void fail(const std::string& message) {
    if (runner->error.empty()) runner->error = message;
    uc_emu_stop(runner->uc);
}

// Runs a device call from a hook; a SimError or the window closing stops
// the emulator instead of unwinding through it.
template <typename F>
void guarded(uint16_t ip, F call) {
    try {
        call();
    } catch (const SimError& e) {
        fail(std::string(e.what()) + " at " + cs_ip(runner->uc, ip));
    } catch (const SimStop& s) {
        runner->stopped = true;
        runner->stop = s;
        uc_emu_stop(runner->uc);
    }
}

uint16_t current_ip(uc_engine* uc) { return reg16(uc, UC_X86_REG_IP); }

// --- The instruction limit, counted per block at little cost ---

uint32_t block_instructions(uc_engine* uc, uint64_t pc) {
    DosBlockSize& slot = runner->block_sizes[(pc ^ (pc >> 12)) & (BLOCK_CACHE - 1)];
    if (slot.pc != pc) {
        uc_tb tb = {};
        slot.pc = pc;
        slot.instructions =
            uc_ctl_request_cache(uc, pc, &tb) == UC_ERR_OK && tb.icount ? tb.icount : 1;
    }
    return slot.instructions;
}

void count_block(uc_engine* uc, uint64_t pc, uint32_t, void*) {
    Runner& r = *runner;
    r.executed += block_instructions(uc, pc);
    if (r.executed > r.max_instructions && r.error.empty()) {
        char text[128];
        snprintf(text, sizeof text, "the program ran past the limit of %llu instructions at %s",
                 (unsigned long long)r.max_instructions, cs_ip(uc, current_ip(uc)).c_str());
        fail(text);
        r.limit_hit = true;
    }
}

// --- Instruction counts per page step ---

void count_instruction(uc_engine*, uint64_t, uint32_t, void*) { runner->instructions++; }

void close_step() {
    Runner& r = *runner;
    if (!r.step_open) return;
    r.step_open = false;
    // A healthy step touches every byte of the page once, in one direction.
    bool writes = r.step_writes == SIMCARD_PAGE_SIZE && r.step_reads == 0;
    bool reads = r.step_reads == SIMCARD_PAGE_SIZE && r.step_writes == 0;
    if (!writes && !reads) return;
    DosPhaseCounts& p = writes ? dos_stats.write_phase : dos_stats.verify_phase;
    p.steps++;
    p.loop_instructions += r.step_last_access - r.step_first_access;
    p.loop_bytes += SIMCARD_PAGE_SIZE - 1;
    p.step_instructions += r.instructions - r.step_start;
    p.step_bytes += SIMCARD_PAGE_SIZE;
}

void open_step() {
    Runner& r = *runner;
    close_step();
    r.step_open = true;
    r.step_start = r.instructions;
    r.step_reads = r.step_writes = 0;
}

void note_frame_access(uint32_t linear, bool write) {
    Runner& r = *runner;
    uint32_t frame = (uint32_t)simcard.cfg.frame_seg << 4;
    if (!r.step_open || !simcard.cfg.frame_seg || linear < frame ||
        linear >= frame + SIMCARD_PAGE_SIZE)
        return;
    if (r.step_reads + r.step_writes == 0) r.step_first_access = r.instructions;
    r.step_last_access = r.instructions;
    (write ? r.step_writes : r.step_reads)++;
}

void map_frame_block();

// --- Port I/O: a wide access is byte cycles at ascending ports ---

uint32_t port_in(uc_engine*, uint32_t port, int size, void*) {
    uint32_t value = 0;
    for (int i = 0; i < size; i++)
        value |= (uint32_t)simbus_port_read((uint16_t)(port + i)) << (8 * i);
    return value;
}

void port_out(uc_engine* uc, uint32_t port, int size, uint32_t value, void*) {
    uint64_t page_writes = simcard.page_writes;
    guarded(current_ip(uc), [&] {
        for (int i = 0; i < size; i++)
            simbus_port_write((uint16_t)(port + i), (uint8_t)(value >> (8 * i)));
        if (simcard.page_writes != page_writes) map_frame_block();
    });
    if (runner->counting && simcard.page_writes != page_writes) open_step();
}

// --- Upper memory: every access a bus cycle, low byte first ---

uint64_t upper_read(uc_engine*, uint64_t offset, unsigned size, void* block_start) {
    uint32_t linear = (uint32_t)(uintptr_t)block_start + (uint32_t)offset;
    uint64_t value = 0;
    for (unsigned i = 0; i < size; i++) {
        if (runner->counting) note_frame_access(linear + i, false);
        value |= (uint64_t)simbus_mem_read(linear + i) << (8 * i);
    }
    return value;
}

void upper_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* block_start) {
    uint32_t linear = (uint32_t)(uintptr_t)block_start + (uint32_t)offset;
    for (unsigned i = 0; i < size; i++) {
        if (runner->counting) note_frame_access(linear + i, true);
        simbus_mem_write(linear + i, (uint8_t)(value >> (8 * i)));
    }
}

// The frame block's own MMIO, which also tells which way the current page
// step goes, for the choice of the next page's mapping.
uint64_t frame_read(uc_engine* uc, uint64_t offset, unsigned size, void* block_start) {
    runner->frame_reads++;
    return upper_read(uc, offset, size, block_start);
}

void frame_write(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* block_start) {
    runner->frame_writes++;
    upper_write(uc, offset, size, value, block_start);
}

void map_mmio(uint32_t start, uint32_t end) {
    if (end > start)
        check(uc_mmio_map(runner->uc, start, end - start, upper_read, (void*)(uintptr_t)start,
                          upper_write, (void*)(uintptr_t)start),
              "map MMIO");
}

// A write to the frame while it is mapped as plain storage: the emulator
// maps it read-only so that every write comes here and is a counted bus
// cycle. The emulator then stores the same bytes into the same storage. A
// wide store that is not aligned comes here once whole and then once for
// each of the byte stores the emulator splits it into: only those count.
bool plain_frame_write(uc_engine* uc, uc_mem_type, uint64_t address, int size, int64_t value,
                       void*) {
    if (size > 1 && (address & (uint64_t)(size - 1))) return true;
    frame_write(uc, address - runner->frame_block, (unsigned)size, (uint64_t)value,
                (void*)(uintptr_t)runner->frame_block);
    return true;
}

// Whether the page step that starts now will read its page back. The bank
// tests go through a bank's pages in one direction, writing them all and
// then reading them all back: a step at the first page of a bank turns
// round, any other goes on the way the last whole step (16 KB of one kind)
// went. The few bytes of the frame test's and the card-wide check's steps
// leave the guess as it was. A wrong guess costs time only: a write to the
// frame while it is plain memory is still trapped and counted.
bool predict_read_step() {
    Runner& r = *runner;
    // Reads of plain storage are not seen: a plain step without a write read.
    if ((r.frame_plain || r.frame_reads == SIMCARD_PAGE_SIZE) && r.frame_writes == 0)
        r.last_whole_step = STEP_READ;
    else if (r.frame_writes == SIMCARD_PAGE_SIZE && r.frame_reads == 0)
        r.last_whole_step = STEP_WRITE;
    r.frame_reads = r.frame_writes = 0;
    if (r.last_whole_step == STEP_NONE) return false;
    bool bank_start = simcard.page % (SIMCARD_BANK_SIZE / SIMCARD_PAGE_SIZE) == 0;
    return (r.last_whole_step == STEP_READ) != bank_start;
}

// The frame block is mapped as the card has it right now. A store to mapped
// memory costs the emulator more than an MMIO call, a load almost nothing:
// so a healthy page (plain storage behind the block) that is about to be
// read back becomes memory the emulator reads at full speed; any other page
// is MMIO. Reads of plain storage are no bus cycles, so whenever cycles are
// logged or counted one by one the frame stays MMIO. The rest of upper
// memory is MMIO in as few regions as it can be, since every region costs
// the emulator on each slow access.
void map_frame_block() {
    Runner& r = *runner;
    if (!r.frame_block) return;
    // The bus gives no plain storage while it keeps a log.
    uint32_t block = r.frame_block >> SIM_BLOCK_SHIFT;
    uint8_t* storage = simbus_plain_read_storage(block);
    bool exact = r.exact_cycles || r.counting;
    bool reading = predict_read_step();
    uint8_t* plain = !exact && reading && storage && storage == simbus_plain_write_storage(block)
                         ? storage
                         : nullptr;
    if (r.frame_mapped && r.frame_plain == plain) return;
    if (r.frame_mapped) check(uc_mem_unmap(r.uc, r.frame_block, SIM_BLOCK_SIZE), "unmap the frame");
    if (plain)
        check(uc_mem_map_ptr(r.uc, r.frame_block, SIM_BLOCK_SIZE, UC_PROT_READ, plain),
              "map the frame's storage");
    else
        check(uc_mmio_map(r.uc, r.frame_block, SIM_BLOCK_SIZE, frame_read,
                          (void*)(uintptr_t)r.frame_block, frame_write,
                          (void*)(uintptr_t)r.frame_block),
              "map the frame");
    r.frame_mapped = true;
    r.frame_plain = plain;
}

void map_upper_memory(uint16_t frame_seg) {
    Runner& r = *runner;
    r.frame_block = (uint32_t)frame_seg << 4;
    if (!r.frame_block) {
        map_mmio(DOS_UPPER_START, DOS_UPPER_END);
        return;
    }
    map_mmio(DOS_UPPER_START, r.frame_block);
    map_mmio(r.frame_block + SIM_BLOCK_SIZE, DOS_UPPER_END);
    map_frame_block();
}

// --- Interrupts: int 10h and int 21h are served, anything else ends the run ---

SimRegs read_regs(uc_engine* uc) {
    SimRegs r = {};
    r.ax = reg16(uc, UC_X86_REG_AX);
    r.bx = reg16(uc, UC_X86_REG_BX);
    r.cx = reg16(uc, UC_X86_REG_CX);
    r.dx = reg16(uc, UC_X86_REG_DX);
    r.si = reg16(uc, UC_X86_REG_SI);
    r.di = reg16(uc, UC_X86_REG_DI);
    r.bp = reg16(uc, UC_X86_REG_BP);
    r.ds = reg16(uc, UC_X86_REG_DS);
    r.es = reg16(uc, UC_X86_REG_ES);
    r.flags = reg16(uc, UC_X86_REG_FLAGS);
    return r;
}

// The upper halves of the 32-bit registers are left as they were.
void write_regs(uc_engine* uc, const SimRegs& r) {
    const int regs[] = {UC_X86_REG_AX, UC_X86_REG_BX, UC_X86_REG_CX, UC_X86_REG_DX,
                        UC_X86_REG_SI, UC_X86_REG_DI, UC_X86_REG_BP};
    const uint16_t values[] = {r.ax, r.bx, r.cx, r.dx, r.si, r.di, r.bp};
    for (size_t i = 0; i < sizeof regs / sizeof regs[0]; i++) set_reg16(uc, regs[i], values[i]);
    if (r.es != reg16(uc, UC_X86_REG_ES)) set_reg16(uc, UC_X86_REG_ES, r.es);
    if (r.ds != reg16(uc, UC_X86_REG_DS)) set_reg16(uc, UC_X86_REG_DS, r.ds);
    set_reg16(uc, UC_X86_REG_FLAGS, r.flags);
}

uint8_t ram_byte(uint16_t seg, uint16_t off) {
    uint32_t linear = ((uint32_t)seg << 4) + off;
    return linear < runner->ram.size() ? runner->ram[linear] : 0;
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

void interrupt(uc_engine* uc, uint32_t vector, void*) {
    uint16_t cs = reg16(uc, UC_X86_REG_CS), ip = current_ip(uc);
    // A software interrupt leaves IP past its two bytes; a CPU fault leaves
    // it on the faulting instruction.
    bool software = ram_byte(cs, (uint16_t)(ip - 2)) == INT_OPCODE &&
                    ram_byte(cs, (uint16_t)(ip - 1)) == vector;
    char text[96];
    if (!software) {
        snprintf(text, sizeof text, "CPU fault: %s (vector %02Xh) at %s", exception_name(vector),
                 vector, cs_ip(uc, ip).c_str());
        fail(text);
        return;
    }
    uint16_t at = (uint16_t)(ip - 2);
    if (vector != 0x10 && vector != 0x21) {
        snprintf(text, sizeof text, "unhandled interrupt int %02Xh at %s", vector,
                 cs_ip(uc, at).c_str());
        fail(text);
        return;
    }
    SimRegs r = read_regs(uc);
    guarded(at, [&] {
        if (vector == 0x10)
            simbios_int10(r);
        else
            simdos_int21(r);
    });
    if (!runner->error.empty() || runner->stopped) return;
    write_regs(uc, r);
    if (simcon.exited) uc_emu_stop(uc);
}

// An access where nothing is mapped (past 1 MB through a 32-bit address, or
// code fetched from MMIO). IP is the faulting instruction's only in a run
// with exact IPs (see sync_ip below); in any other it is the start of the
// instruction's translated block, and the run is made again.
bool invalid_memory(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t, void*) {
    runner->fault_in_block = !runner->exact_ip;
    bool fetch = type == UC_MEM_FETCH_UNMAPPED || type == UC_MEM_FETCH_PROT;
    const char* what = fetch ? "code fetch" : type == UC_MEM_WRITE_UNMAPPED ? "write" : "read";
    char text[160];
    snprintf(text, sizeof text, "CPU fault: %s of %d byte(s) at %05llXh, %s, at %s", what, size,
             (unsigned long long)address, fetch ? "where no code can run" : "outside memory",
             cs_ip(uc, current_ip(uc)).c_str());
    fail(text);
    return false;
}

// The emulator keeps IP up to date inside a translated block only while
// memory hooks are set; these cover an address nothing ever reaches (the
// top of the 16 MB a 286 could address). They cost 10-20% of a run, so a
// run has them only when it is made again to find a faulting instruction.
enum : uint32_t { NEVER_REACHED = 0xFFFFF0 };
void sync_ip(uc_engine*, uc_mem_type, uint64_t, int, int64_t, void*) {}

bool invalid_instruction(uc_engine* uc, void*) {
    fail("CPU fault: invalid opcode at " + cs_ip(uc, current_ip(uc)));
    return false;
}

std::vector<uint8_t> read_program(const std::string& path) {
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
void build_psp(uint8_t* psp, const std::vector<std::string>& words) {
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

// Stack and data memory: plain host memory behind MMIO (see below).
uint64_t data_read(uc_engine*, uint64_t offset, unsigned size, void* base) {
    uint64_t value = 0;
    memcpy(&value, (uint8_t*)base + offset, size);  // the host is little-endian like the PC
    return value;
}

void data_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* base) {
    memcpy((uint8_t*)base + offset, &value, size);
}

// Conventional memory is the host buffer `ram` throughout. The pages that
// hold the program's image are mapped as memory, where code must be; the
// rest of its segment (data past the image and the stack) is reached through
// MMIO callbacks instead, because the emulator takes about 290 ns for a
// store to mapped memory and 80 ns for an MMIO call, and the program stores
// to its stack all the time. Code run from there would stop the emulator
// with an error, not go wrong quietly.
void map_conventional_memory(Runner& r, uint32_t psp_linear, uint32_t image_size) {
    uint32_t page = 0x1000;
    uint32_t data_start = (psp_linear + DOS_COM_OFFSET + image_size + page - 1) & ~(page - 1);
    uint32_t data_end = psp_linear + 0x10000;
    check(uc_mem_map_ptr(r.uc, 0, data_start, UC_PROT_ALL, r.ram.data()), "map RAM");
    if (data_end > data_start)
        check(uc_mmio_map(r.uc, data_start, data_end - data_start, data_read, &r.ram[data_start],
                          data_write, &r.ram[data_start]),
              "map the stack");
    check(uc_mem_map_ptr(r.uc, data_end, DOS_RAM_SIZE - data_end, UC_PROT_ALL, &r.ram[data_end]),
          "map RAM");
}

// The time limit, and SIGINT or SIGTERM, which a program that never polls
// the keyboard would not see. The emulator's own timeout polls every few
// microseconds from a second thread, which costs a core; this one wakes ten
// times a second.
class Watchdog {
   public:
    Watchdog(uc_engine* uc, double seconds) : done_(false), fired_(false) {
        auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                            std::chrono::duration<double>(seconds));
        thread_ = std::thread([this, uc, deadline] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!done_) {
                auto wake = std::min(deadline, std::chrono::steady_clock::now() + SIGNAL_POLL);
                if (wake_.wait_until(lock, wake, [this] { return done_; })) return;
                if (bench_signal_pending()) {
                    uc_emu_stop(uc);
                    return;
                }
                if (std::chrono::steady_clock::now() >= deadline) {
                    fired_ = true;
                    uc_emu_stop(uc);
                    return;
                }
            }
        });
    }
    ~Watchdog() { finish(); }
    // Ends the watch; true when the deadline had passed.
    bool finish() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        if (thread_.joinable()) thread_.join();
        return fired_;
    }

   private:
    static constexpr std::chrono::milliseconds SIGNAL_POLL{100};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_, fired_;
    std::thread thread_;
};

// Closes the emulator and forgets the runner however the run ends.
struct RunnerScope {
    Runner* r;
    ~RunnerScope() {
        if (r->uc) uc_close(r->uc);
        runner = nullptr;
    }
};

// A fault reported at the start of its translated block.
struct FaultInBlock : SimError {
    explicit FaultInBlock(const std::string& what) : SimError(what) {}
};

int run_once(const BenchOptions& options, bool exact_ip) {
    std::vector<uint8_t> program = read_program(options.dos_file);
    Runner r = {};
    r.ram.assign(DOS_RAM_SIZE, 0);
    r.counting = options.count_instructions;
    r.max_instructions = options.dos_max_instructions;
    r.exact_ip = exact_ip;
    runner = &r;
    RunnerScope scope{&r};
    dos_stats = DosRunStats{};
    simdos_attach(r.ram.data(), DOS_RAM_SIZE);

    uint32_t psp_linear = (uint32_t)DOS_PSP_SEG << 4;
    build_psp(&r.ram[psp_linear], options.program_args);
    memcpy(&r.ram[psp_linear + DOS_COM_OFFSET], program.data(), program.size());

    check(uc_open(UC_ARCH_X86, UC_MODE_16, &r.uc), "open");
    uc_engine* uc = r.uc;
    map_conventional_memory(r, psp_linear, (uint32_t)program.size());
    r.exact_cycles = options.dos_exact_cycles;
    map_upper_memory(simcard.cfg.present ? simcard.cfg.frame_seg : 0);

    uc_hook hook;
    check(uc_hook_add(uc, &hook, UC_HOOK_INSN, (void*)port_in, nullptr, 1, 0, UC_X86_INS_IN),
          "IN hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_INSN, (void*)port_out, nullptr, 1, 0, UC_X86_INS_OUT),
          "OUT hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_INTR, (void*)interrupt, nullptr, 1, 0), "INTR hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_WRITE_PROT, (void*)plain_frame_write, nullptr,
                      DOS_UPPER_START, DOS_UPPER_END - 1),
          "write hook");
    if (exact_ip)
        check(uc_hook_add(uc, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE, (void*)sync_ip, nullptr,
                          NEVER_REACHED, NEVER_REACHED),
              "IP hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_MEM_UNMAPPED | UC_HOOK_MEM_FETCH_PROT,
                      (void*)invalid_memory, nullptr, 1, 0),
          "unmapped memory hook");
    check(uc_hook_add(uc, &hook, UC_HOOK_INSN_INVALID, (void*)invalid_instruction, nullptr, 1, 0),
          "invalid instruction hook");
    // Counting costs a call per block (about 6% of a run): only when asked.
    if (r.max_instructions)
        check(uc_hook_add(uc, &hook, UC_HOOK_BLOCK, (void*)count_block, nullptr, 1, 0),
              "block hook");
    if (r.counting)
        check(uc_hook_add(uc, &hook, UC_HOOK_CODE, (void*)count_instruction, nullptr, 1, 0),
              "code hook");

    const int segs[] = {UC_X86_REG_CS, UC_X86_REG_DS, UC_X86_REG_ES, UC_X86_REG_SS};
    for (int s : segs) set_reg16(uc, s, DOS_PSP_SEG);
    set_reg16(uc, UC_X86_REG_SP, 0xFFFE);  // the zero word DOS pushes is already there
    set_reg16(uc, UC_X86_REG_IP, DOS_COM_OFFSET);

    Watchdog watchdog(uc, options.dos_max_seconds);
    // The end address is none a real-mode program can reach: only an exit,
    // an error or the watchdog stops the run.
    uc_err err = uc_emu_start(uc, psp_linear + DOS_COM_OFFSET, DOS_UPPER_END + 0x10000, 0, 0);
    bool timed_out = watchdog.finish();
    if (r.counting) {
        close_step();
        dos_stats.instructions = r.instructions;
    }
    uint16_t ip = current_ip(uc);
    if (!r.error.empty() && r.limit_hit) throw DosLimit(r.error);
    if (!r.error.empty() && r.fault_in_block) throw FaultInBlock(r.error);
    if (!r.error.empty()) throw SimError(r.error);
    if (r.stopped) throw r.stop;
    bench_signals_check();
    if (err != UC_ERR_OK)
        throw SimError(std::string("CPU fault: ") + uc_strerror(err) + " at " + cs_ip(uc, ip));
    if (simcon.exited) return simcon.exit_code;
    char text[128];
    if (timed_out) {
        snprintf(text, sizeof text, "the program ran past the time limit of %.0f s at %s",
                 options.dos_max_seconds, cs_ip(uc, ip).c_str());
        throw DosLimit(text);
    }
    if (ram_byte(reg16(uc, UC_X86_REG_CS), (uint16_t)(ip - 1)) == HLT_OPCODE)
        snprintf(text, sizeof text, "the program halted (HLT) at %s", cs_ip(uc, ip).c_str());
    else
        snprintf(text, sizeof text, "the program stopped without an exit at %s",
                 cs_ip(uc, ip).c_str());
    throw SimError(text);
}

// The message without its final " at CS:IP".
std::string without_address(const std::string& error) {
    return error.substr(0, error.rfind(" at "));
}

}  // namespace

int bench_run_dos(const BenchOptions& options) {
    try {
        return run_once(options, false);
    } catch (const FaultInBlock& first) {
        // The same run again, on a fresh machine and with IP kept exact, ends
        // at the same fault and names its instruction. It shows and saves
        // nothing and waits for no key: it only finds the address.
        std::function<void()> poll = simcon.on_poll;
        bench_machine_setup(options);
        simcon.on_poll = poll;
        try {
            run_once(options, true);
        } catch (const SimError& again) {
            if (without_address(again.what()) == without_address(first.what())) throw;
        }
        // A run that went otherwise (keys typed in the window) tells nothing.
        throw SimError(std::string(first.what()) + " (the start of its block)");
    }
}
