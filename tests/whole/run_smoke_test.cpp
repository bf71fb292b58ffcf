// The whole program on the default simulated card: it passes, and without a
// card it says so.
#include <gtest/gtest.h>

#include "bench/cli/options.h"
#include "bench/machine/machine.h"

namespace {

int run_bench(std::vector<std::string> words, std::string* out) {
    std::vector<char*> argv{const_cast<char*>("bench")};
    for (std::string& w : words) argv.push_back(&w[0]);
    BenchOptions options;
    std::string error;
    EXPECT_TRUE(bench_parse_options((int)argv.size(), argv.data(), options, error)) << error;
    bench_machine_setup(options);
    testing::internal::CaptureStdout();
    int code = bench_run_native(options);
    *out = testing::internal::GetCapturedStdout();
    return code;
}

TEST(RunSmoke, DefaultCardPassesOneRunSilently) {
    std::string out;
    EXPECT_EQ(run_bench({"--", "/R:1"}, &out), 0);
    EXPECT_EQ(out, "");
}

TEST(RunSmoke, NoCardPrintsTheSystemMessage) {
    std::string out;
    EXPECT_EQ(run_bench({"--no-card"}, &out), 1);
    EXPECT_EQ(out, "No KX77 MEMORIX card found in system.\n");
}

}  // namespace
