// A whole default run on the bench, headless, as ./run makes it: the result
// screen it saves must match tests/golden/default_run.png pixel for pixel.
// After a deliberate change to the picture, tools/regen-golden makes the
// file anew.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "bench/cli/options.h"
#include "bench/run/session.h"
#include "tests/png_image.h"

namespace {

const std::string GOLDEN = std::string(BANKTEST_SOURCE_DIR) + "/tests/golden/default_run.png";

TEST(GoldenRun, DefaultRunResultScreenMatchesTheGoldenPicture) {
    Image golden;
    ASSERT_TRUE(read_png(GOLDEN, golden)) << GOLDEN << " is missing: run tools/regen-golden";
    std::string shot = "/tmp/banktest-golden-" + std::to_string(getpid()) + ".png";
    BenchOptions options;
    std::string error;
    std::vector<std::string> words = {"bench", "--headless", "--screenshot", shot};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    ASSERT_TRUE(bench_parse_options((int)argv.size(), argv.data(), options, error)) << error;
    testing::internal::CaptureStdout();
    BenchOutcome out = bench_session_run(options);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.exit_status, 0) << out.outcome << " " << out.detail;
    EXPECT_EQ(printed, "");
    Image got;
    ASSERT_TRUE(read_png(shot, got)) << shot;
    ASSERT_EQ(got.width, golden.width);
    ASSERT_EQ(got.height, golden.height);
    int differing = 0, first = -1;
    for (size_t i = 0; i < got.rgb.size(); i += 3)
        if (got.rgb[i] != golden.rgb[i] || got.rgb[i + 1] != golden.rgb[i + 1] ||
            got.rgb[i + 2] != golden.rgb[i + 2]) {
            if (first < 0) first = (int)(i / 3);
            differing++;
        }
    EXPECT_EQ(differing, 0) << "first at (" << first % got.width << "," << first / got.width
                            << "); the run's picture is kept in " << shot;
    if (differing == 0) remove(shot.c_str());
}

}  // namespace
