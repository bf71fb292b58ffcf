// The bench options for seeing a run: --screenshot, --headless and
// --bus-speed, accepted and refused.
#include <gtest/gtest.h>

#include "bench/cli/options.h"

namespace {

bool parse(std::vector<std::string> words, BenchOptions& out, std::string& error) {
    std::vector<char*> argv{const_cast<char*>("bench")};
    for (std::string& w : words) argv.push_back(&w[0]);
    return bench_parse_options((int)argv.size(), argv.data(), out, error);
}

TEST(BenchDisplayOptions, DefaultsAreAWindowAtTheDefaultSpeedAndNoShots) {
    BenchOptions o;
    std::string error;
    ASSERT_TRUE(parse({}, o, error)) << error;
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.no_screenshot);
    EXPECT_TRUE(o.screenshots.empty());
    EXPECT_EQ(o.bus_speed, BENCH_BUS_DEFAULT);
}

TEST(BenchDisplayOptions, ScreenshotsAccumulateInOrder) {
    BenchOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--screenshot", "a.png", "--screenshot=out/b.PNG@pages=40", "--screenshot",
                       "c@d.png@pages=0x10", "--headless", "--bus-speed", "isa"},
                      o, error))
        << error;
    ASSERT_EQ(o.screenshots.size(), 3u);
    EXPECT_EQ(o.screenshots[0].path, "a.png");
    EXPECT_FALSE(o.screenshots[0].at_pages);
    EXPECT_EQ(o.screenshots[1].path, "out/b.PNG");
    EXPECT_TRUE(o.screenshots[1].at_pages);
    EXPECT_EQ(o.screenshots[1].pages, 40u);
    EXPECT_EQ(o.screenshots[2].path, "c@d.png");
    EXPECT_EQ(o.screenshots[2].pages, 16u);
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.bus_speed, BENCH_BUS_ISA);
}

TEST(BenchDisplayOptions, NoneAndMaxAreWords) {
    BenchOptions o;
    std::string error;
    ASSERT_TRUE(parse({"--screenshot", "none", "--bus-speed=max"}, o, error)) << error;
    EXPECT_TRUE(o.no_screenshot);
    EXPECT_TRUE(o.screenshots.empty());
    EXPECT_EQ(o.bus_speed, BENCH_BUS_MAX);
}

TEST(BenchDisplayOptions, MalformedValuesAreRefusedWithTheWord) {
    const std::vector<std::vector<std::string>> bad = {
        {"--screenshot", "picture.jpg"},
        {"--screenshot", ".png"},
        {"--screenshot", "a.png@pages="},
        {"--screenshot", "a.png@pages=0"},
        {"--screenshot", "a.png@pages=x"},
        {"--screenshot", "a.png@frames=3"},
        {"--screenshot"},
        {"--bus-speed", "fast"},
        {"--bus-speed"},
        {"--headless=yes"},
    };
    for (const auto& words : bad) {
        BenchOptions o;
        std::string error;
        EXPECT_FALSE(parse(words, o, error))
            << words[0] << " " << (words.size() > 1 ? words[1] : "");
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
