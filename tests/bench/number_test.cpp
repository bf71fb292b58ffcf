// The bench's one number parser: what every option's numbers accept and refuse.
#include "bench/cli/number.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(BenchNumber, TakesDecimalAndHexUpToTheLimit) {
    const struct {
        const char* text;
        uint64_t max;
        uint64_t value;
    } GOOD[] = {
        {"0", 0xFF, 0},
        {"616", 0xFFFF, 616},
        {"0x268", 0xFFFF, 0x268},
        {"0XfF", 0xFF, 0xFF},
        {"255", 255, 255},
        {"007", 7, 7},
        {"0x0", 0, 0},
        {"18446744073709551615", UINT64_MAX, UINT64_MAX},
        {"0xFFFFFFFFFFFFFFFF", UINT64_MAX, UINT64_MAX},
    };
    for (const auto& g : GOOD) {
        SCOPED_TRACE(g.text);
        uint64_t v = 12345;
        EXPECT_TRUE(bench_parse_number(g.text, g.max, v));
        EXPECT_EQ(v, g.value);
    }
}

TEST(BenchNumber, RefusesBlanksSignsPrefixesSuffixesAndOverflow) {
    const struct {
        const char* text;
        uint64_t max;
    } BAD[] = {
        {"", 0xFF},
        {"0x", 0xFF},
        {"0x0x268", 0xFFFF},
        {"\t616", 0xFFFF},
        {" 5", 0xFF},
        {"5 ", 0xFF},
        {"\t-1", UINT64_MAX},
        {"-1", UINT64_MAX},
        {"+1", 0xFF},
        {"8x", 0xFF},
        {"zz", 0xFF},
        {"0x1g", 0xFF},
        {"256", 255},
        {"4", 3},
        {"0xF", 9},
        {"0x100", 0xFF},
        {"18446744073709551616", UINT64_MAX},
        {"0x10000000000000000", UINT64_MAX},
        {"1e3", 0xFFFF},
        {"0b101", 0xFF},
    };
    for (const auto& b : BAD) {
        SCOPED_TRACE(b.text);
        uint64_t v = 12345;
        EXPECT_FALSE(bench_parse_number(b.text, b.max, v));
        EXPECT_EQ(v, 12345u) << "a refused number leaves the value alone";
    }
}

}  // namespace
