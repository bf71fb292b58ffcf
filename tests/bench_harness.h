// Shared helpers of the tests that run the whole program on the bench:
// parse bench words, build the machine, run, capture standard output (the
// test-only devices and the font tap come along).
#ifndef TESTS_BENCH_HARNESS_H
#define TESTS_BENCH_HARNESS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/dos/dos_runner.h"
#include "bench/machine/machine.h"
#include "simpc/bus.h"
#include "simpc/dos_console.h"
#include "simpc/rom.h"
#include "tests/font_tap.h"
#include "tests/test_devices.h"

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

// Runs BANKTEST.EXE on the emulated CPU when the options say --dos, else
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

#endif
