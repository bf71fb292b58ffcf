// The program's command line: /B base, /R: and bare run counts, clamping,
// ignored words, last one wins, and "/?" which touches nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "bench_harness.h"

namespace {

struct ParseCase {
    std::vector<std::string> words;
    uint16_t base;
    int16_t runs;
    int usage;
};

const ParseCase PARSE_CASES[] = {
    {{}, 0, 3, 0},
    {{"/B268"}, 0x268, 3, 0},
    {{"/b268"}, 0x268, 3, 0},
    {{"/B0x268"}, 0x268, 3, 0},
    {{"/b0X258"}, 0x258, 3, 0},
    {{"/B"}, 0, 3, 0},
    {{"/Bzz"}, 0, 3, 0},
    {{"/B0"}, 0, 3, 0},
    {{"/B10268"}, 0x268, 3, 0},
    {{"/B218zz"}, 0x218, 3, 0},
    {{"/B+208"}, 0x208, 3, 0},
    {{"/B-1"}, 0xFFFF, 3, 0},
    {{"/R:0"}, 0, 1, 0},
    {{"/R:"}, 0, 1, 0},
    {{"/R:-4"}, 0, 1, 0},
    {{"0"}, 0, 1, 0},
    {{"/R:1"}, 0, 1, 0},
    {{"/R:99"}, 0, 99, 0},
    {{"/R:100"}, 0, 99, 0},
    {{"/R:150"}, 0, 99, 0},
    {{"250"}, 0, 99, 0},
    {{"/r:12"}, 0, 12, 0},
    {{"/R:+5"}, 0, 5, 0},
    {{"/R:5x"}, 0, 5, 0},
    {{"7x"}, 0, 7, 0},
    {{"5"}, 0, 5, 0},
    {{"/R5"}, 0, 3, 0},
    {{"-3"}, 0, 3, 0},
    {{"/?x"}, 0, 3, 0},
    {{"/h"}, 0, 3, 0},
    {{"*hello*"}, 0, 3, 0},
    {{"/R5", "-3", "/?x", "/h", "*hello*"}, 0, 3, 0},
    {{"/R:5", "7"}, 0, 7, 0},
    {{"9", "/R:2"}, 0, 2, 0},
    {{"/B268", "/B208"}, 0x208, 3, 0},
    {{"/B268", "/B"}, 0, 3, 0},
    {{"/R:4", "/B258", "12"}, 0x258, 12, 0},
    {{"/?"}, 0, 3, 1},
    {{"/B268", "/?"}, 0x268, 3, 1},
    {{"/?", "/B268"}, 0, 3, 1},
    {{"/R:7", "/?", "/R:9"}, 0, 7, 1},
};

std::string describe(const std::vector<std::string>& words) {
    std::string s = "words:";
    for (const std::string& w : words) s += " [" + w + "]";
    return s;
}

int parse(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("BANKTEST")};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    return app_parse_args((int)argv.size() - 1, argv.data());
}

TEST(CommandLine, EachCaseSetsBaseRunsAndUsage) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(describe(c.words));
        // Leftovers from an earlier parse must not survive.
        opt_base = 0x1234;
        opt_runs = 42;
        int usage = parse(c.words);
        EXPECT_EQ(usage, c.usage);
        if (!c.usage) {
            EXPECT_EQ(opt_base, c.base);
            EXPECT_EQ(opt_runs, c.runs);
        } else if (c.words.front() != "/?") {
            // What came before "/?" was read; nothing after it.
            EXPECT_EQ(opt_base, c.base);
            EXPECT_EQ(opt_runs, c.runs);
        }
    }
}

TEST(CommandLine, RunCountsBeyondSixteenBitsStillLandInRange) {
    const char* words[] = {"/R:32767",
                           "/R:32768",
                           "/R:65535",
                           "/R:65536",
                           "/R:65537",
                           "/R:-32769",
                           "99999999999999999999",
                           "/R:-99999999999999999999"};
    for (const char* w : words) {
        SCOPED_TRACE(w);
        parse({w});
        EXPECT_GE(opt_runs, 1);
        EXPECT_LE(opt_runs, 99);
    }
}

const char USAGE_TEXT[] =
    "BANKTEST v2.2 - KX77 MEMORIX Production Test (VGA 640x480 graphics)\n"
    "Usage: BANKTEST [/Bxxx] [/R:n | n]\n"
    "  /Bxxx    Manual I/O base (hex, e.g. /B268)\n"
    "  /R:n     Number of test runs (default 3, max 99)\n"
    "  n        Bare number = number of runs, e.g. BANKTEST 5\n"
    "Requires v0.8+ CPLD firmware (BUILD_ID >= 0x08) and VGA.\n";

TEST(CommandLine, UsageTextEndsTheRunWithoutABusCycle) {
    const std::vector<std::vector<std::string>> cases = {
        {"--", "/?"}, {"--", "/B268", "/?"}, {"--", "/?", "/B268"}, {"--", "/R:1", "/?", "junk"}};
    for (const auto& words : cases) {
        SCOPED_TRACE(describe(words));
        std::string out;
        EXPECT_EQ(run_bench(words, &out), 0);
        EXPECT_EQ(out, USAGE_TEXT);
        EXPECT_EQ(simbus.cycles, 0u) << "the card or the screen was touched";
    }
}

TEST(CommandLine, IgnoredWordsPrintNothingAndTheTestRuns) {
    std::string out;
    EXPECT_EQ(run_bench({"--", "/R5", "-3", "/?x", "/h", "*hello*", "/R:1"}, &out), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
