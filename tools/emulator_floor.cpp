// Benchmark, not a test: the least the CPU emulator library takes for the
// page-frame accesses of one BANKTEST.EXE run, by default one on eight banks
// (five fills of 4 MB and their read-backs, one byte store or load each). A
// 16-bit loop of byte stores, four instructions a byte as in the program's
// fill loop, runs into 64 KB of memory behind an MMIO callback that does
// nothing, and again into mapped memory; a loop of byte loads of the same
// shape runs through the MMIO callback. Prints the seconds of each (the
// best of three through MMIO) and two floors: `floor`, the cheaper way of
// the stores alone, under which no mapping of the frame can bring the run;
// `exact_floor`, the stores and the loads each through a callback, as a run
// must make them to count every one as a bus cycle. With --exact, only the
// latter, timed once, for a benchmark that pairs it with a run of its own.
//   banktest-emufloor [--exact] [STORES [LOADS]]
#include <unicorn/unicorn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

enum : uint32_t { CODE = 0x1000, CODE_SIZE = 0x1000, TARGET = 0xD0000, TARGET_SIZE = 0x10000 };

uint64_t ignore_read(uc_engine*, uint64_t, unsigned, void*) { return 0; }
void ignore_write(uc_engine*, uint64_t, unsigned, uint64_t, void*) {}

void check(uc_err err) {
    if (err == UC_ERR_OK) return;
    fprintf(stderr, "banktest-emufloor: %s\n", uc_strerror(err));
    exit(70);
}

enum : uint8_t { STORE_OPCODE = 0x88, LOAD_OPCODE = 0x8A };

// Seconds for `count` byte stores or loads (`opcode`), going round the
// segment at D000h.
double time_accesses(bool mmio, uint8_t opcode, uint32_t count) {
    // mov ax,0D000h; mov es,ax; mov ecx,count; xor di,di
    // again: mov es:[di],al (or mov al,es:[di]); inc di; dec ecx; jnz again; hlt
    std::vector<uint8_t> code = {0xB8, 0x00, 0xD0, 0x8E, 0xC0, 0x66, 0xB9};
    for (int i = 0; i < 4; i++) code.push_back((uint8_t)(count >> (8 * i)));
    code.insert(code.end(), {0x31, 0xFF, 0x26, opcode, 0x05, 0x47, 0x66, 0x49, 0x75, 0xF8, 0xF4});
    uc_engine* uc = nullptr;
    check(uc_open(UC_ARCH_X86, UC_MODE_16, &uc));
    std::vector<uint8_t> ram(CODE_SIZE + TARGET_SIZE);
    memcpy(ram.data(), code.data(), code.size());
    check(uc_mem_map_ptr(uc, CODE, CODE_SIZE, UC_PROT_ALL, ram.data()));
    if (mmio)
        check(uc_mmio_map(uc, TARGET, TARGET_SIZE, ignore_read, nullptr, ignore_write, nullptr));
    else
        check(uc_mem_map_ptr(uc, TARGET, TARGET_SIZE, UC_PROT_ALL, &ram[CODE_SIZE]));
    auto start = std::chrono::steady_clock::now();
    check(uc_emu_start(uc, CODE, CODE + code.size(), 0, 0));
    auto end = std::chrono::steady_clock::now();
    uc_close(uc);
    return std::chrono::duration<double>(end - start).count();
}

// A count from the command line: a decimal number from 1 to 2^32-1.
bool parse_count(const char* word, uint32_t& count) {
    char* end = nullptr;
    unsigned long long n = strtoull(word, &end, 10);
    if (*end || word[0] < '1' || word[0] > '9' || n > UINT32_MAX) return false;
    count = (uint32_t)n;
    return true;
}

// The best of three, as the machine's speed varies.
double best_of_three(uint8_t opcode, uint32_t count) {
    double best = 1e9;
    for (int i = 0; i < 3; i++) best = std::min(best, time_accesses(true, opcode, count));
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t stores = 5u * 8 * 512 * 1024, loads = stores;
    bool exact_only = argc > 1 && strcmp(argv[1], "--exact") == 0;
    int first = exact_only ? 2 : 1;
    if (argc > first + 2 || (argc > first && !parse_count(argv[first], stores)) ||
        (argc > first + 1 && !parse_count(argv[first + 1], loads))) {
        fprintf(stderr, "usage: banktest-emufloor [--exact] [STORES [LOADS]]\n");
        return 64;
    }
    if (exact_only) {
        printf("exact_floor %.4f\n",
               time_accesses(true, STORE_OPCODE, stores) + time_accesses(true, LOAD_OPCODE, loads));
        return 0;
    }
    double mmio_stores = best_of_three(STORE_OPCODE, stores);
    double mmio_loads = best_of_three(LOAD_OPCODE, loads);
    // Mapped memory, three times dearer for stores, is timed once.
    double mapped_stores = time_accesses(false, STORE_OPCODE, stores);
    printf(
        "%u byte stores: %.3f s through an empty MMIO callback (%.1f ns each), %.3f s into "
        "mapped memory (%.1f ns each)\n",
        stores, mmio_stores, mmio_stores / stores * 1e9, mapped_stores,
        mapped_stores / stores * 1e9);
    printf("%u byte loads: %.3f s through an empty MMIO callback (%.1f ns each)\n", loads,
           mmio_loads, mmio_loads / loads * 1e9);
    printf("floor %.4f\n", std::min(mmio_stores, mapped_stores));
    printf("exact_floor %.4f\n", mmio_stores + mmio_loads);
    return 0;
}
