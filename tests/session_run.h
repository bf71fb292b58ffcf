// A whole bench session run in the test's process, as the bench executable
// runs one: parse the bench words, run, keep the outcome; its standard
// output and stderr captured (what the program printed is passed on as it
// was written).
#ifndef TESTS_SESSION_RUN_H
#define TESTS_SESSION_RUN_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/run/session.h"
#include "tests/bench_harness.h"

inline BenchOutcome run_session(const std::vector<std::string>& words,
                                BenchOptions* parsed = nullptr) {
    BenchOptions options;
    std::string error;
    EXPECT_TRUE(parse_bench_words(words, &options, &error)) << error;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    BenchOutcome out = bench_session_run(options);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), out.output);
    if (parsed) *parsed = options;
    return out;
}

#endif
