// The table of exit codes: one row a code, every code the program and the
// bench end with among them, and the summary's words read from it.
#include "bench/cli/exit_codes.h"

#include <gtest/gtest.h>

#include <set>

#include "app/app.h"
#include "bench/cli/options.h"

namespace {

TEST(ExitCodes, EveryCodeHasOneRow) {
    std::set<int> seen;
    for (size_t i = 0; i < BENCH_EXIT_CODE_COUNT; i++) {
        const BenchExitCode& e = BENCH_EXIT_CODES[i];
        EXPECT_TRUE(seen.insert(e.code).second) << e.code << " has two rows";
        EXPECT_EQ(e.outcome != nullptr, e.source != EXIT_BY_BENCH && e.source != EXIT_BY_SCRIPTS)
            << e.code << ": a program's code has its summary word, the bench's none";
        EXPECT_EQ(e.other_outcome == nullptr, e.other_when == nullptr) << e.code;
        EXPECT_TRUE(*e.help && *e.meaning) << e.code;
    }
    const int codes[] = {EXIT_PASS,
                         EXIT_FAIL,
                         EXIT_OLD_FIRMWARE,
                         EXIT_NO_FRAME,
                         EXIT_ABORTED,
                         EXIT_OLD_CPU,
                         EXIT_NO_MEMORY,
                         BENCH_EXIT_USAGE,
                         BENCH_EXIT_SETUP,
                         BENCH_EXIT_SOFTWARE,
                         BENCH_EXIT_LIMIT,
                         BENCH_EXIT_HUNG_UP,
                         BENCH_EXIT_CLOSED,
                         BENCH_EXIT_INTERRUPTED,
                         BENCH_EXIT_TERMINATED};
    for (int code : codes) EXPECT_NE(bench_exit_code(code), nullptr) << code << " has no row";
}

// --help lists every code with what the table says of it, in lines of at
// most 74 columns.
TEST(ExitCodes, HelpNamesEveryCode) {
    std::string help = bench_exit_codes_help(74), flat = help;
    for (char& c : flat)
        if (c == '\n') c = ' ';
    for (size_t i = 0; i < BENCH_EXIT_CODE_COUNT; i++) {
        const BenchExitCode& e = BENCH_EXIT_CODES[i];
        const char* between = e.source == EXIT_BY_DOS_START ? ": "
                              : e.source == EXIT_BY_SCRIPTS ? " when "
                                                            : " ";
        EXPECT_NE(flat.find(std::to_string(e.code) + between + e.help), std::string::npos)
            << e.code << "\n"
            << help;
    }
    for (size_t at = 0, end; (end = help.find('\n', at)) != std::string::npos; at = end + 1)
        EXPECT_LE(end - at, 74u);
}

}  // namespace
