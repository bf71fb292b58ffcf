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
#include "bench/run/frame_watch.h"
#include "bench/run/session.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/png_image.h"
#include "tests/session_run.h"

namespace {

bool pixel_is(const Image& image, BenchMapPoint at, const uint8_t rgb[3]) {
    const uint8_t* px = &image.rgb[((size_t)at.y * image.width + at.x) * 3];
    return px[0] == rgb[0] && px[1] == rgb[1] && px[2] == rgb[2];
}

struct MapCase {
    std::vector<std::string> words;  // bench words before "--"
    const char* runs;
};

// Faults of a chip, of its cells and of the board's lines, found in the
// bank tests: one bank or several, every pass or some, every run or one.
const MapCase MAP_CASES[] = {
    {{"--fault", "2:float"}, "/R:1"},
    {{"--fault", "1:flip:0x4123:0x01"}, "/R:2"},
    {{"--fault", "3:stuck-low:0x08"}, "/R:1"},
    {{"--fault", "0:addr-bridge:3:4:and"}, "/R:1"},
    {{"--fault", "2:dead@pages=200"}, "/R:2"},
    {{"--fault", "0:stuck-low:0x08@pages=100-120"}, "/R:2"},
    {{"--card-fault", "data-bit:3:high"}, "/R:1"},
    {{"--card-fault", "addr:3:high"}, "/R:1"},
    {{"--fault", "1:retention:0x100:1000"}, "/R:1"},
    // The thorough test's passes after the runs are drawn apart, not as the
    // bank tests'.
    {{"--card", "banks=3", "--fault", "1:flip:0x10:0x01"}, "/T:0"},
};

TEST(BenchErrorMap, PictureAndDataMatchTheProgramsFaultRecord) {
    char tmpl[] = "/tmp/banktest-map-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string path = std::string(tmpl) + "/map.png";
    for (const MapCase& c : MAP_CASES) {
        std::vector<std::string> words = c.words;
        std::string name;
        for (const std::string& w : words) name += w + " ";
        SCOPED_TRACE(name);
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
            for (int bit = 0; bit < 8; bit++) {
                bench_error_map_bit_colour(bank.rose >> bit & 1, bank.fell >> bit & 1, rgb);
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
            // Every cell is coloured by the wrong bytes of its row's passes;
            // the first fault's cell is never the colour of "right".
            for (int row = 0; row < BENCH_MAP_ROWS; row++)
                for (int page = 0; page < BENCH_MAP_PAGES; page++) {
                    int64_t wrong = 0;
                    bool read = false;  // a row with no pass that read the page is "not read"
                    for (const BenchMapPass& pass : bank.passes)
                        if (bench_error_map_row(pass) == row) {
                            wrong += pass.wrong[page];
                            read = read || pass.verified;
                        }
                    bench_error_map_cell_colour(read ? wrong : -1, rgb);
                    EXPECT_TRUE(pixel_is(image, bench_error_map_cell((int)slot, row, page), rgb))
                        << bench_error_map_row_name(row) << " page " << page << ": " << wrong;
                }
            int first_row = bench_error_map_row(bank.passes[bank.first_wrong_pass]);
            bench_error_map_cell_colour(0, rgb);
            EXPECT_FALSE(pixel_is(
                image, bench_error_map_cell((int)slot, first_row, (int)bank.first_wrong_page),
                rgb));
        }
    }
    unlink(path.c_str());
    rmdir(tmpl);
}

}  // namespace
