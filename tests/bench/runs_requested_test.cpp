// The bench reads the program's words for the number of test runs as the
// program itself does: each table row's words through both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "bench/output/report_text.h"

namespace {

TEST(RunsRequested, AsTheProgramReadsThem) {
    const std::vector<std::vector<std::string>> cases = {
        {},         {"/R:5"},        {"/r:5"},  {"7"},    {"/R:0"},  {"/R:-4"},     {"/R:+4"},
        {"/R:100"}, {"/R:99999999"}, {"/R:"},   {"/R:x"}, {"12abc"}, {"5", "/R:2"}, {"/R:2", "5"},
        {"/T:3"},   {"/T", "/R:9"},  {"/B268"}, {"/R 4"},
    };
    for (const std::vector<std::string>& words : cases) {
        std::string shown;
        for (const std::string& w : words) shown += " " + w;
        SCOPED_TRACE(shown);
        std::vector<std::string> argv_words = words;
        static char program_name[] = "BANKTEST";
        std::vector<char*> argv{program_name};
        for (std::string& w : argv_words) argv.push_back(&w[0]);
        ASSERT_EQ(app_parse_args((int)argv.size(), argv.data()), 0);
        EXPECT_EQ(bench_runs_requested(words), opt_runs);
    }
}

}  // namespace
