// The program's command line: /B base, /R: and bare run counts, clamping,
// ignored words, last one wins, and "/?" which touches nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "tests/bench_harness.h"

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
    // Only the low 16 bits of a base count, however many digits it has.
    {{"/B100000268"}, 0x268, 3, 0},
    {{"/B00000000000000000268"}, 0x268, 3, 0},
    {{"/BFFFFFFFFFFFFFFFF0258"}, 0x258, 3, 0},
    {{"/b0x123456789ABCDEF0218"}, 0x218, 3, 0},
    {{"/B-100000268"}, 0xFD98, 3, 0},
    {{"/B10000"}, 0, 3, 0},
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
    // Run counts are clamped on their full value, not on 16 or 32 bits of it.
    {{"/R:32767"}, 0, 99, 0},
    {{"/R:32768"}, 0, 99, 0},
    {{"/R:65536"}, 0, 99, 0},
    {{"/R:65635"}, 0, 99, 0},
    {{"/R:100000"}, 0, 99, 0},
    {{"/R:4294967298"}, 0, 99, 0},
    {{"4294967297"}, 0, 99, 0},
    {{"18446744073709551617"}, 0, 99, 0},
    {{"/R:-32769"}, 0, 1, 0},
    {{"/R:-4294967295"}, 0, 1, 0},
    {{"/R:00000000000000000042"}, 0, 42, 0},
    {{"00000000000000000000"}, 0, 1, 0},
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

// /T and /T:s: the thorough test and its pause, read as a run count is but
// clamped to 0-99; a word that is neither is ignored.
struct ThoroughCase {
    std::vector<std::string> words;
    int16_t thorough;
    int16_t pause;
};

const ThoroughCase THOROUGH_CASES[] = {
    {{}, 0, 10},
    {{"/T"}, 1, 10},
    {{"/t"}, 1, 10},
    {{"/T:3"}, 1, 3},
    {{"/t:0"}, 1, 0},
    {{"/T:99"}, 1, 99},
    {{"/T:100"}, 1, 99},
    {{"/T:4294967298"}, 1, 99},
    {{"/T:-5"}, 1, 0},
    {{"/T:"}, 1, 0},
    {{"/T:7s"}, 1, 7},
    {{"/T:+8"}, 1, 8},
    {{"/Tx"}, 0, 10},
    {{"/T5"}, 0, 10},
    {{"/T:3", "/T"}, 1, 3},
    {{"/T:3", "/T:20"}, 1, 20},
    {{"/T:2", "/R:4", "/B218"}, 1, 2},
};

TEST(CommandLine, ThoroughWordsSetTheTestAndItsPause) {
    for (const ThoroughCase& c : THOROUGH_CASES) {
        SCOPED_TRACE(describe(c.words));
        opt_thorough = 5;
        opt_pause = 42;
        EXPECT_EQ(parse(c.words), 0);
        EXPECT_EQ(opt_thorough, c.thorough);
        EXPECT_EQ(opt_pause, c.pause);
    }
    parse({"/T:2", "/R:4", "/B218"});
    EXPECT_EQ(opt_runs, 4);
    EXPECT_EQ(opt_base, 0x218);
}

const char USAGE_TEXT[] =
    "BANKTEST v2.2 - KX77 MEMORIX Production Test (VGA 640x480 graphics)\n"
    "Usage: BANKTEST [/Bxxx] [/R:n | n]\n"
    "  /Bxxx    Manual I/O base (hex, e.g. /B268)\n"
    "  /R:n     Number of test runs (default 3, max 99)\n"
    "  n        Bare number = number of runs, e.g. BANKTEST 5\n"
    "  /T[:s]   Thorough test after runs, s = pause seconds (default 10, max 99)\n"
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

// Both builds read every word a DOS command tail can hold, whatever comes
// before the word that decides.
TEST(CommandLine, EveryWordOfAFullCommandTailIsExamined) {
    const struct {
        int junk_words;  // one-character words ignored by the program
        const char* last;
        const char* output;
        int code;
    } cases[] = {
        {61, "/?", USAGE_TEXT, 0},
        {33, "/?", USAGE_TEXT, 0},
        {60, "/B208", "No KX77 card found at 0x208.\n", 1},
        {62, "7", "No KX77 MEMORIX card found in system.\n", 1},
    };
    for (bool dos : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (dos ? "--dos " : "") << c.junk_words << " words before " << c.last);
            std::vector<std::string> words = {"--no-card", "--"};
            if (dos) words.insert(words.begin(), "--dos");
            words.insert(words.end(), (size_t)c.junk_words, "x");
            words.push_back(c.last);
            BenchOptions options = setup_bench(words);
            std::string out;
            EXPECT_EQ(run_either(options, &out), c.code);
            EXPECT_EQ(out, c.output);
        }
}

TEST(CommandLine, IgnoredWordsPrintNothingAndTheTestRuns) {
    std::string out;
    EXPECT_EQ(run_bench({"--", "/R5", "-3", "/?x", "/h", "*hello*", "/R:1"}, &out), 0);
    EXPECT_EQ(out, "");
}

}  // namespace
