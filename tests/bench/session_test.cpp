// A whole headless bench run: the screenshots it was asked for land at
// their moments, and `none` leaves no default picture behind.
#include "bench/run/session.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/cli/exit_codes.h"
#include "gfx/vga.h"
#include "simpc/card.h"
#include "simpc/vga.h"
#include "tests/session_run.h"

namespace {

std::vector<uint8_t> read_rgb(const std::string& path) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    std::vector<uint8_t> rgb;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return rgb;
    image.format = PNG_FORMAT_RGB;
    rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) rgb.clear();
    return rgb;
}

// How many pixels show colour index `colour` of the program's palette.
int pixels_of(const std::vector<uint8_t>& rgb, int colour) {
    int n = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        n += rgb[i] == simvga_widen(GFX_PALETTE[colour][0]) &&
             rgb[i + 1] == simvga_widen(GFX_PALETTE[colour][1]) &&
             rgb[i + 2] == simvga_widen(GFX_PALETTE[colour][2]);
    return n;
}

TEST(BenchSession, HeadlessRunTakesPageAndResultScreenshots) {
    char tmpl[] = "/tmp/banktest-session-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, early = dir + "/early.png", result = dir + "/result.png";
    std::string never = dir + "/never.png";
    BenchOutcome out =
        run_session({"--headless", "--screenshot", early + "@pages=40", "--screenshot", result,
                     "--screenshot", never + "@pages=100000", "--", "/R:1"});
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.outcome, "PASS");
    EXPECT_LT(simcard.page_writes, 100000u);
    std::vector<uint8_t> at_40 = read_rgb(early), at_end = read_rgb(result);
    ASSERT_EQ(at_40.size(), 640u * 480 * 3);
    ASSERT_EQ(at_end.size(), 640u * 480 * 3);
    EXPECT_NE(at_40, at_end);
    // Colour 11 marks the chip under test, colour 10 the PASS box and the
    // passed chips: the first picture has a chip under test, the last none.
    EXPECT_GT(pixels_of(at_40, 11), 0);
    EXPECT_EQ(pixels_of(at_end, 11), 0);
    EXPECT_GT(pixels_of(at_end, 10), pixels_of(at_40, 10));
    EXPECT_NE(access(never.c_str(), F_OK), 0);
    EXPECT_NE(out.shots.find("not taken"), std::string::npos) << out.shots;
    remove(early.c_str());
    remove(result.c_str());
    rmdir(tmpl);
}

TEST(BenchSession, NoneSavesNoPicture) {
    BenchOutcome out = run_session({"--headless", "--screenshot", "none", "--", "/R:1"});
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.shots, "");
}

// An output path refused before the run leaves no bus counts behind, and
// no claim that some frame reads went uncounted.
TEST(BenchSession, ARefusedOutputPathCountsNothingAndAllOfIt) {
    BenchOutcome out =
        run_session({"--headless", "--screenshot", "/nonexistent-dir/a.png", "--", "/R:1"});
    EXPECT_EQ(out.exit_status, 64);
    EXPECT_EQ(out.outcome, "output path refused");
    EXPECT_TRUE(out.counts.exact);
    EXPECT_EQ(out.counts.bus_cycles, 0u);
}

// --keys KEY@result answers the first key wait; later waits get the
// bench's own Enter, and the result-screen picture is that of the first.
TEST(BenchSession, ResultKeysAnswerTheFirstKeyWait) {
    const std::string program = "--dos=" DOS_FIXTURE_DIR "/keywait.COM";
    BenchOutcome with =
        run_session({"--headless", "--screenshot", "none", program, "--keys", "q@result"});
    EXPECT_EQ(with.exit_status, 0) << with.outcome << " " << with.detail;
    EXPECT_EQ(with.output, "q\r\r");
    EXPECT_TRUE(with.keys_not_pressed.empty());
    BenchOutcome without = run_session({"--headless", "--screenshot", "none", program});
    EXPECT_EQ(without.output, "\r\r\r");
}

// A key whose moment never comes is named, in page order.
TEST(BenchSession, KeysThatNeverCameAreNamed) {
    BenchOutcome out =
        run_session({"--headless", "--screenshot", "none", "--card", "banks=1", "--keys",
                     "esc@pages=99999,x@pages=88888,enter@result", "--", "/R:1"});
    EXPECT_EQ(out.exit_status, 0);
    EXPECT_EQ(out.outcome, "PASS");
    EXPECT_EQ(out.keys_not_pressed, (std::vector<std::string>{"x@pages=88888", "esc@pages=99999"}));
    BenchOutcome none = run_session({"--headless", "--no-card", "--keys", "enter@result"});
    EXPECT_EQ(none.outcome, "no card");
    EXPECT_EQ(none.keys_not_pressed, std::vector<std::string>{"enter@result"});
}

// BANKTEST's outcome names are given to BANKTEST only, natively or as the
// build's BANKTEST.EXE by any path; any other DOS program's code, the
// bench's own codes among them, is said to be that program's.
TEST(BenchSession, OutcomeNamesAreBanktestsOnly) {
    std::string link = testing::TempDir() + std::to_string(getpid()) + "_LINKED.COM";
    ASSERT_EQ(symlink(BANKTEST_EXE_FOR_TESTS, link.c_str()), 0);
    const std::string exitcode = "--dos=" DOS_FIXTURE_DIR "/exitcode.COM";
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* outcome;
    } cases[] = {
        {{"--", "/?"}, 0, "usage"},
        {{"--dos=" BANKTEST_EXE_FOR_TESTS, "--", "/?"}, 0, "usage"},
        {{"--dos=" + link, "--", "/?"}, 0, "usage"},
        {{"--dos=" + link, "--no-card"}, 1, "no card"},
        {{exitcode, "--", "0"}, 0, "the DOS program's exit code"},
        {{exitcode, "--", "5"}, 5, "the DOS program's exit code"},
        {{exitcode, "--", "64"}, 64, "the DOS program's exit code"},
        {{exitcode, "--", "143"}, 143, "the DOS program's exit code"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words = {"--headless", "--screenshot", "none"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        BenchOutcome out = run_session(words);
        EXPECT_EQ(out.exit_status, c.status) << c.words[0] << " " << out.detail;
        EXPECT_EQ(out.program_status, c.status) << c.words[0];
        EXPECT_EQ(out.outcome, c.outcome) << c.words[0];
    }
    remove(link.c_str());
}

TEST(BenchOutcome, NamesEachOfBanktestsCodes) {
    struct Case {
        int code;
        const char* output;
        const char* name;
    } cases[] = {
        {0, "", "PASS"},
        {0, "Usage: BANKTEST [/Bxxx] [/R:n | n]\n", "usage"},
        {1, "No KX77 MEMORIX card found in system.\n", "no card"},
        {1, "Bank 1  U3  1.0M : 5 errors\n", "errors found"},
        {2, "", "legacy firmware"},
        {3, "", "no page frame"},
        {4, "", "aborted"},
        {5, "", "needs a 386"},
        {6, "", "not enough memory"},
        {7, "", "unknown"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(bench_outcome_name(c.code, c.output), c.name) << c.code;
}

}  // namespace
