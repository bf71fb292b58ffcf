// Shared helpers of the tests that run the whole program on the bench:
// parse bench words, build the machine, run, capture standard output; and
// small test-only devices that stand in for parts of the machine.
#ifndef TESTS_BENCH_HARNESS_H
#define TESTS_BENCH_HARNESS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/dos/dos_runner.h"
#include "bench/run/machine.h"
#include "simpc/bus.h"
#include "simpc/dos_console.h"
#include "simpc/rom.h"
#include "tests/font_tap.h"

// The bench words of `words` as bench_parse_options sees them.
inline bool parse_bench_words(std::vector<std::string> words, BenchOptions* options,
                              std::string* error) {
    std::vector<char*> argv{const_cast<char*>("bench")};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return bench_parse_options((int)argv.size() - 1, argv.data(), *options, *error);
}

// Builds the machine from bench words; the test may then add devices.
inline BenchOptions setup_bench(const std::vector<std::string>& words) {
    BenchOptions options;
    std::string error;
    EXPECT_TRUE(parse_bench_words(words, &options, &error)) << error;
    bench_machine_setup(options);
    return options;
}

// Runs the program on the machine already set up; its exit code, and its
// standard output in `out`.
inline int run_program(const BenchOptions& options, std::string* out) {
    testing::internal::CaptureStdout();
    int code = bench_run_native(options);
    *out = testing::internal::GetCapturedStdout();
    return code;
}

// Runs BANKTEST.COM on the emulated CPU when the options say --dos, else
// the native program; standard output with CR LF read as LF.
inline int run_either(const BenchOptions& options, std::string* out) {
    if (!options.dos) return run_program(options, out);
    int code = bench_run_dos(options);
    out->clear();
    const std::string& text = simcon.output;
    for (size_t i = 0; i < text.size(); i++)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) *out += text[i];
    return code;
}

// Setup and run in one.
inline int run_bench(const std::vector<std::string>& words, std::string* out) {
    BenchOptions options = setup_bench(words);
    return run_program(options, out);
}

// A register block that answers fixed bytes at base + 0..7 and ignores writes.
struct FakeRegisters {
    uint8_t regs[8];
    uint16_t base;
};

inline uint8_t fake_registers_read(void* ctx, uint16_t port) {
    FakeRegisters* f = static_cast<FakeRegisters*>(ctx);
    return f->regs[(port - f->base) & 7];
}

inline void attach_fake_registers(FakeRegisters* f) {
    simbus_claim_ports(f->base, (uint16_t)(f->base + 7), fake_registers_read, nullptr, f);
}

// 16 KB of plain RAM claimed at a segment, seen through the handlers so the
// bus sees every cycle.
struct TestRam {
    uint8_t bytes[16384];
};

inline uint8_t test_ram_read(void* ctx, uint32_t addr) {
    return static_cast<TestRam*>(ctx)->bytes[addr & 0x3FFF];
}

inline void test_ram_write(void* ctx, uint32_t addr, uint8_t value) {
    static_cast<TestRam*>(ctx)->bytes[addr & 0x3FFF] = value;
}

inline void attach_test_ram(TestRam* ram, uint16_t seg) {
    uint32_t linear = (uint32_t)seg << 4;
    simbus_claim_mem(linear, linear + 0x3FFF, test_ram_read, test_ram_write, ram);
}

#endif
