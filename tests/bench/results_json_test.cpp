// The results file's text: strings are UTF-8 as given, with only what JSON
// must escape and the bytes that are no UTF-8 escaped; paths are absolute;
// the run's start and command line are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/output/results.h"
#include "tests/bench_harness.h"

namespace {

std::string json_of(const std::vector<std::string>& words) {
    BenchOptions o;
    std::string error;
    EXPECT_TRUE(parse_bench_words(words, &o, &error)) << error;
    BenchOutcome out = {};
    out.program_status = -1;
    out.total_errors = -1;
    out.started = "2027-01-02T04:55:23Z";
    return bench_results_json(o, out);
}

TEST(BenchResultsJson, StringsAreUtf8WithOnlyInvalidBytesEscaped) {
    const struct {
        std::string word, written;
    } cases[] = {
        {"/caf\xc3\xa9", "\"/caf\xc3\xa9\""},
        {"/\xe2\x82\xac\xf0\x9f\x98\x80", "\"/\xe2\x82\xac\xf0\x9f\x98\x80\""},
        {"/Latin1\xe9", "\"/Latin1\\uDCE9\""},
        {"/cut\xe2\x82", "\"/cut\\uDCE2\\uDC82\""},
        {"/overlong\xc0\xaf", "\"/overlong\\uDCC0\\uDCAF\""},
        {"/surrogate\xed\xa0\x80", "\"/surrogate\\uDCED\\uDCA0\\uDC80\""},
        {"/past\xf4\x90\x80\x80", "\"/past\\uDCF4\\uDC90\\uDC80\\uDC80\""},
        {"/q\"b\\", "\"/q\\\"b\\\\\""},
        {"/del\x7f", "\"/del\\u007F\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        std::string json = json_of({"--", c.word});
        EXPECT_NE(json.find("\"program_words\": [" + c.written + "]"), std::string::npos) << json;
    }
}

TEST(BenchResultsJson, PathsAreAbsoluteAndTheRunIsNamed) {
    std::string json = json_of({"--results", "sub/../r.json", "--error-map", "m.png", "--dos",
                                "x\xc3\xa9.COM", "--", "/R:1"});
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    std::string here = cwd;
    EXPECT_NE(json.find("\"dos_file\": \"" + here + "/x\xc3\xa9.COM\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"results_file\": \"" + here + "/sub/../r.json\""), std::string::npos)
        << json;
    EXPECT_NE(json.find("\"error_map_file\": \"" + here + "/m.png\""), std::string::npos) << json;
    EXPECT_NE(json.find("\"started\": \"2027-01-02T04:55:23Z\""), std::string::npos);
    EXPECT_NE(json.find("\"command_line\": [\"--results\", \"sub/../r.json\", \"--error-map\", "
                        "\"m.png\", \"--dos\", "
                        "\"x\xc3\xa9.COM\", \"--\", \"/R:1\"]"),
              std::string::npos)
        << json;
}

}  // namespace
