// The error map against the program's own fault record: the wrong bytes
// the bus watch saw in each bank's passes are the bank's errors, its bits
// the record's bad bits, its first wrong byte the record's first fault; and
// the picture shows them where its layout says, coloured as its legend says.
#include "bench/output/error_map.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/machine/frame_watch.h"
#include "bench/run/session.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/param_names.h"
#include "tests/png_image.h"
#include "tests/session_run.h"

namespace {

bool pixel_is(const Image& image, BenchMapPoint at, const uint8_t rgb[3]) {
    const uint8_t* px = &image.rgb[((size_t)at.y * image.width + at.x) * 3];
    return px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2];
}

struct MapCase {
    const char* name;
    std::vector<std::string> words;  // bench words before "--"
    const char* runs;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

// Faults of a chip, of its cells and of the board's lines, found in the
// bank tests: one bank or several, every pass or some, every run or one.
const MapCase MAP_CASES[] = {
    {"bank_2_floats", {"--fault", "2:float"}, "/R:1"},
    {"one_bad_byte_two_runs", {"--fault", "1:flip:0x4123:0x01"}, "/R:2"},
    {"data_bit_stuck_low", {"--fault", "3:stuck-low:0x08"}, "/R:1"},
    {"address_lines_bridged", {"--fault", "0:addr-bridge:3:4:and"}, "/R:1"},
    {"dead_from_run_two", {"--fault", "2:dead@pages=200"}, "/R:2"},
    {"intermittent_data_bit", {"--fault", "0:stuck-low:0x08@pages=100-120"}, "/R:2"},
    {"shared_data_line", {"--card-fault", "data-bit:3:high"}, "/R:1"},
    {"shared_offset_line", {"--card-fault", "addr:3:high"}, "/R:1"},
    {"retention", {"--fault", "1:retention:0x100:1000"}, "/R:1"},
    // The thorough test's passes after the runs are drawn apart, not as the
    // bank tests'.
    {"thorough_test", {"--card", "banks=3", "--fault", "1:flip:0x10:0x01"}, "/T:0"},
};

class BenchErrorMapCase : public testing::TestWithParam<MapCase> {};

TEST_P(BenchErrorMapCase, PictureAndDataMatchTheProgramsFaultRecord) {
    char tmpl[] = "/tmp/banktest-map-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string path = std::string(tmpl) + "/map.png";
    const MapCase& c = GetParam();
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {"--screenshot", "none", "--error-map", path, "--", c.runs});
    BenchOptions options;
    BenchOutcome out = run_session(words, &options);
    ASSERT_EQ(out.program_status, 1);
    std::string error;
    ASSERT_TRUE(bench_error_map_write(path, options, out, error)) << error;
    Image image;
    ASSERT_TRUE(read_png(path, image));
    EXPECT_EQ(image.width, BENCH_MAP_WIDTH);
    const BenchErrorMap& map = bench_frame_watch_map();
    ASSERT_TRUE(map.watched);
    std::vector<int> shown = bench_error_map_banks(options, map);
    for (size_t slot = 0; slot < shown.size(); slot++) {
        int b = shown[slot];
        const BenchMapBank& bank = map.banks[b];
        SCOPED_TRACE("bank " + std::to_string(b));
        // The bank tests' errors are the bank's whole count here: a bank
        // that fails them is not read by the card-wide check.
        EXPECT_EQ((int64_t)bank.wrong_bytes, (int64_t)bank_errors[b]);
        const BankFault& f = bank_faults[b];
        EXPECT_EQ(bank.wrong_bits, f.valid ? f.bad_acc : 0);
        uint8_t rgb[3];
        // The bit boxes show every row's wrong bits: the bank tests'
        // are the record's, and a bank those fail is read by nothing
        // else but the thorough test.
        uint8_t rose = bank.rose | bank.check_rose, fell = bank.fell | bank.check_fell;
        for (const BenchMapPass& pass : bank.passes) {
            rose |= pass.rose;
            fell |= pass.fell;
        }
        for (int bit = 0; bit < 8; bit++) {
            bench_error_map_bit_colour(rose >> bit & 1, fell >> bit & 1, rgb);
            EXPECT_TRUE(pixel_is(image, bench_error_map_bit((int)slot, bit), rgb)) << bit;
            EXPECT_EQ((bank.rose | bank.fell) >> bit & 1, f.valid ? f.bad_acc >> bit & 1 : 0);
        }
        if (!f.valid) {
            EXPECT_EQ(bank.first_wrong_pass, -1);
            continue;
        }
        ASSERT_GE(bank.first_wrong_pass, 0);
        EXPECT_EQ(bank.first_wrong_page, f.first_page % BENCH_MAP_PAGES);
        EXPECT_EQ(bank.first_wrong_offset, f.first_offset);
        // Every cell is coloured by the wrong bytes of its row's passes
        // (the last row's by the checks' reads); the first
        // fault's cell is never the colour of "right".
        for (int row = 0; row < BENCH_MAP_ROWS; row++)
            for (int page = 0; page < BENCH_MAP_PAGES; page++) {
                int64_t wrong = 0;
                bool read = false;  // a row with no pass that read the page is "not read"
                for (const BenchMapPass& pass : bank.passes)
                    if (bench_error_map_row(pass) == row) {
                        wrong += pass.wrong[page];
                        read = read || pass.verified;
                    }
                if (row == BENCH_MAP_CHECK_ROW) {
                    wrong = bank.check_wrong_at[page];
                    read = bank.check_read[page];
                }
                bench_error_map_cell_colour(read ? wrong : -1, rgb);
                EXPECT_TRUE(pixel_is(image, bench_error_map_cell((int)slot, row, page), rgb))
                    << bench_error_map_row_name(row) << " page " << page << ": " << wrong;
            }
        int first_row = bench_error_map_row(bank.passes[bank.first_wrong_pass]);
        bench_error_map_cell_colour(0, rgb);
        EXPECT_FALSE(pixel_is(
            image, bench_error_map_cell((int)slot, first_row, (int)bank.first_wrong_page), rgb));
    }
    unlink(path.c_str());
    rmdir(tmpl);
}

INSTANTIATE_TEST_SUITE_P(Faults, BenchErrorMapCase, testing::ValuesIn(MAP_CASES),
                         named_case<MapCase>);

// The first bank shown of a run's map, its picture read back.
struct DrawnMap {
    BenchOutcome out;
    Image image;
    std::vector<int> shown;
};

DrawnMap draw_map(std::vector<std::string> words) {
    char tmpl[] = "/tmp/banktest-map-XXXXXX";
    DrawnMap d;
    if (!mkdtemp(tmpl)) return d;
    std::string path = std::string(tmpl) + "/map.png";
    words.insert(words.begin(), {"--screenshot", "none", "--error-map", path});
    BenchOptions options;
    d.out = run_session(words, &options);
    std::string error;
    EXPECT_TRUE(bench_error_map_write(path, options, d.out, error)) << error;
    EXPECT_TRUE(read_png(path, d.image));
    d.shown = bench_error_map_banks(options, bench_frame_watch_map());
    unlink(path.c_str());
    rmdir(tmpl);
    return d;
}

bool cell_is(const DrawnMap& d, int slot, int row, int page, int64_t wrong) {
    uint8_t rgb[3];
    bench_error_map_cell_colour(wrong, rgb);
    return pixel_is(d.image, bench_error_map_cell(slot, row, page), rgb);
}

// A fault only the card-wide check sees, and one only the thorough test
// sees, colour rows of their own and the bit boxes; the bank tests' rows
// stay green.
TEST(BenchErrorMap, CardWideCheckAndThoroughTestHaveRowsOfTheirOwn) {
    DrawnMap shorted =
        draw_map({"--card", "banks=3", "--card-fault", "ce-short:0:1", "--", "/R:1"});
    ASSERT_EQ(shorted.out.program_status, 1);
    const BenchMapBank& bank0 = bench_frame_watch_map().banks[0];
    ASSERT_GT(bank0.check_wrong, 0u);
    EXPECT_EQ(bank0.wrong_bytes, 0u);
    EXPECT_FALSE(cell_is(shorted, 0, BENCH_MAP_CHECK_ROW, 0, 0));
    EXPECT_FALSE(cell_is(shorted, 0, BENCH_MAP_CHECK_ROW, 0, -1));
    EXPECT_TRUE(
        cell_is(shorted, 0, BENCH_MAP_CHECK_ROW, 3, -1));  // the check reads pages 0-2, 4, 8, 16
    for (int row = 0; row < BENCH_PASSES_PER_RUN; row++)
        EXPECT_TRUE(cell_is(shorted, 0, row, 0, 0));
    uint8_t never_wrong[3];
    bench_error_map_bit_colour(false, false, never_wrong);
    bool a_bit_shown_wrong = false;
    for (int bit = 0; bit < 8; bit++)
        a_bit_shown_wrong |= !pixel_is(shorted.image, bench_error_map_bit(0, bit), never_wrong);
    EXPECT_TRUE(a_bit_shown_wrong);

    // A cell coupling that only the march finds: its page's cell in the /T row.
    DrawnMap march = draw_map(
        {"--card", "banks=1", "--fault", "0:cf-invert:0x0200:0:0x4200:0:up", "--", "/R:1", "/T:0"});
    ASSERT_EQ(march.out.program_status, 1);
    const BenchMapBank& bank = bench_frame_watch_map().banks[0];
    EXPECT_EQ(bank.wrong_bytes, 0u);
    ASSERT_GT(bank.other_pass_wrong, 0u);
    EXPECT_FALSE(cell_is(march, 0, BENCH_MAP_OTHER_ROW, 1, 0));
}

// Nothing read back a bank the run never reached: its bit boxes are "not
// read", not "never wrong".
TEST(BenchErrorMap, UntestedBanksBitsAreNotRead) {
    DrawnMap d = draw_map({"--card", "banks=0x0F", "--keys", "esc@pages=100", "--", "/R:1"});
    ASSERT_EQ(d.out.exit_status, 4);
    ASSERT_EQ(d.shown.size(), 4u);
    uint8_t grey[3], green[3];
    bench_error_map_cell_colour(-1, grey);
    bench_error_map_bit_colour(false, false, green);
    for (int bit = 0; bit < 8; bit++) {
        EXPECT_TRUE(pixel_is(d.image, bench_error_map_bit(0, bit), green)) << bit;
        EXPECT_TRUE(pixel_is(d.image, bench_error_map_bit(3, bit), grey)) << bit;
    }
}

// Only a run that reached the program's verdict has a card-level finding.
TEST(BenchErrorMap, NoFindingForARunWithoutAVerdict) {
    const struct {
        std::vector<std::string> words;
        const char* caption;
    } cases[] = {
        {{"--card", "banks=1", "--", "/R:1"}, "Card-level finding: none."},
        {{"--card", "banks=1", "--keys", "esc@pages=40", "--card-fault", "ce-active:0", "--",
          "/R:1"},
         "Card-level finding: none made; the run ended without the program's verdict (aborted)."},
        {{"--no-card"},
         "Card-level finding: none made; the run ended without the program's verdict (no card)."},
        {{"--card", "frame=none"},
         "Card-level finding: none made; the run ended without the "
         "program's verdict (no page frame)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words[0] + " " + c.words.back());
        std::vector<std::string> words = c.words;
        words.insert(words.begin(), {"--screenshot", "none"});
        BenchOutcome out = run_session(words);
        std::vector<std::string> caption = bench_error_map_caption(out);
        ASSERT_FALSE(caption.empty());
        EXPECT_EQ(caption[0], c.caption);
    }
}

}  // namespace
