// Benchmark, not a test: the least the CPU emulator library takes for the
// page-frame stores of one BANKTEST.COM run on eight banks (five fills of
// 4 MB, one byte store each). A 16-bit loop of byte stores, four
// instructions a byte as in the program's fill loop, runs into 64 KB of
// memory behind an MMIO callback that does nothing, and again into mapped
// memory. Prints the seconds each way for that many stores (the best of
// three through MMIO); the cheaper one is the floor under which no mapping
// of the frame can bring the run.
//   banktest-emufloor [STORES]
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

// Seconds for `stores` byte stores, going round the segment at D000h.
double time_stores(bool mmio, uint32_t stores) {
    // mov ax,0D000h; mov es,ax; mov ecx,stores; xor di,di
    // again: mov es:[di],al; inc di; dec ecx; jnz again; hlt
    std::vector<uint8_t> code = {0xB8, 0x00, 0xD0, 0x8E, 0xC0, 0x66, 0xB9};
    for (int i = 0; i < 4; i++) code.push_back((uint8_t)(stores >> (8 * i)));
    code.insert(code.end(), {0x31, 0xFF, 0x26, 0x88, 0x05, 0x47, 0x66, 0x49, 0x75, 0xF8, 0xF4});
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

}  // namespace

int main(int argc, char** argv) {
    unsigned long long stores = 5ull * 8 * 512 * 1024;
    char* end = nullptr;
    if (argc > 1) stores = strtoull(argv[1], &end, 10);
    if (argc > 2 ||
        (argc > 1 && (*end || argv[1][0] < '1' || argv[1][0] > '9' || stores > UINT32_MAX))) {
        fprintf(stderr, "usage: banktest-emufloor [STORES]\n");
        return 64;
    }
    // The floor is the best of three, as the machine's speed varies; mapped
    // memory, three times dearer, is timed once.
    double mmio = 1e9;
    for (int i = 0; i < 3; i++) mmio = std::min(mmio, time_stores(true, (uint32_t)stores));
    double mapped = time_stores(false, (uint32_t)stores);
    printf(
        "%llu byte stores: %.3f s through an empty MMIO callback (%.1f ns each), %.3f s into "
        "mapped memory (%.1f ns each)\n",
        stores, mmio, mmio / stores * 1e9, mapped, mapped / stores * 1e9);
    printf("floor %.4f\n", mmio < mapped ? mmio : mapped);
    return 0;
}
