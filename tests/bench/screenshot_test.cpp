// Screenshots: PNG files read back with libpng hold exactly the pixels
// written; the VGA's picture lands in the file; the screenshot schedule
// takes each picture at its moment.
#include "bench/output/screenshot.h"

#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/output/shots.h"
#include "tests/png_image.h"
#include "tests/vga_ports.h"

namespace {

struct TempDir {
    std::string path;
    TempDir() {
        char tmpl[] = "/tmp/banktest-shots-XXXXXX";
        path = mkdtemp(tmpl) ? tmpl : "/tmp";
    }
    ~TempDir() {
        for (const std::string& f : files) remove(f.c_str());
        rmdir(path.c_str());
    }
    std::string file(const char* name) {
        files.push_back(path + "/" + name);
        return files.back();
    }
    std::vector<std::string> files;
};

bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

TEST(PngWrite, PixelsReadBackExactly) {
    TempDir dir;
    std::string path = dir.file("small.png");
    const uint8_t rgb[] = {
        0xFF, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0xFF,  // row 0
        0x01, 0x02, 0x03, 0xFE, 0xFD, 0xFC, 0x80, 0x80, 0x80,  // row 1
    };
    std::string error;
    ASSERT_TRUE(bench_png_write(path, rgb, 3, 2, error)) << error;
    Image img;
    ASSERT_TRUE(read_png(path, img));
    EXPECT_EQ(img.width, 3);
    EXPECT_EQ(img.height, 2);
    EXPECT_EQ(img.rgb, std::vector<uint8_t>(rgb, rgb + sizeof rgb));
}

// The whole file as bytes, and its inode, to see whether it was written.
std::string file_bytes(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return bytes;
    for (int c; (c = fgetc(f)) != EOF;) bytes += (char)c;
    fclose(f);
    return bytes;
}

ino_t inode_of(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A picture made again with the same pixels leaves its file as it was, even
// when the file was encoded otherwise (another compression); other pixels,
// another size or a file that is no PNG are replaced.
TEST(PngWrite, SamePixelsLeaveTheFileUnchanged) {
    TempDir dir;
    const uint8_t rgb[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    const uint8_t other[] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 121};
    // The same pixels at libpng's default compression, as another tool writes them.
    std::string reencoded;
    {
        std::string path = dir.file("reencoded.png");
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        image.width = 2;
        image.height = 2;
        image.format = PNG_FORMAT_RGB;
        ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgb, 0, nullptr));
        reencoded = file_bytes(path);
    }
    const struct {
        const char* name;
        std::string old_bytes;  // "" for the bench's own file of `rgb`
        const uint8_t* pixels;
        int width;
        bool kept;
    } cases[] = {
        {"same.png", "", rgb, 2, true},
        {"reencoded.png", reencoded, rgb, 2, true},
        {"other.png", "", other, 2, false},
        {"wider.png", "", rgb, 4, false},  // the same bytes as one row of four
        {"text.png", "not a picture", rgb, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = dir.file(c.name), error;
        if (c.old_bytes.empty()) {
            ASSERT_TRUE(bench_png_write(path, rgb, 2, 2, error)) << error;
        } else {
            FILE* f = fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            fwrite(c.old_bytes.data(), 1, c.old_bytes.size(), f);
            fclose(f);
        }
        std::string before = file_bytes(path);
        ino_t inode = inode_of(path);
        ASSERT_TRUE(bench_png_write(path, c.pixels, c.width, 4 / c.width, error)) << error;
        EXPECT_EQ(file_bytes(path) == before && inode_of(path) == inode, c.kept);
    }
}

TEST(PngWrite, UnwritablePathIsAnErrorNamingIt) {
    const uint8_t rgb[3] = {0, 0, 0};
    std::string error;
    EXPECT_FALSE(bench_png_write("/nonexistent-dir/x.png", rgb, 1, 1, error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos) << error;
}

struct ScreenshotTest : VgaFixture {
    TempDir dir;
    void SetUp() override {
        VgaFixture::SetUp();
        attr_out(0, 0);  // picture on
        dac_out(0, 0x00, 0x00, 0x00);
        dac_out(1, 0x3F, 0x15, 0x00);
    }
};

TEST_F(ScreenshotTest, FileHoldsTheVgaPicture) {
    for (int x = 0; x < 640; x++) vga_put_pixel(x, 479 - x / 2, 1);  // a diagonal
    std::string path = dir.file("vga.png"), error;
    ASSERT_TRUE(bench_screenshot(path, error)) << error;
    Image img;
    ASSERT_TRUE(read_png(path, img));
    ASSERT_EQ(img.width, 640);
    ASSERT_EQ(img.height, 480);
    int lit = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            const uint8_t* p = &img.rgb[(size_t)(y * 640 + x) * 3];
            bool on_line = y == 479 - x / 2;
            ASSERT_EQ(p[0], on_line ? 0xFF : 0x00) << x << "," << y;
            ASSERT_EQ(p[1], on_line ? 0x55 : 0x00) << x << "," << y;
            ASSERT_EQ(p[2], 0x00) << x << "," << y;
            lit += on_line;
        }
    EXPECT_EQ(lit, 640);
}

// The colour at (0, 0) of a screenshot file: which picture it caught.
uint8_t red_at_origin(const std::string& path) {
    Image img;
    EXPECT_TRUE(read_png(path, img)) << path;
    return img.rgb.empty() ? 0 : img.rgb[0];
}

// The test paints the planes directly; a program draws through the bus,
// and the bench saves a picture only once video memory has been written.
// This byte lies past the 640x480 picture.
void draw_through_the_bus() { simbus_mem_write(0xA0000 + 0xFFFF, 0); }

TEST_F(ScreenshotTest, ScheduleTakesEachPictureAtItsMomentAndWritesThemAtTheEnd) {
    std::string early = dir.file("early.png"), wait = dir.file("wait.png");
    std::string never = dir.file("never.png");
    bench_shots_setup({{early, true, 5}, {wait, false, 0}, {never, true, 99}});
    EXPECT_TRUE(bench_shots_want_pages());
    draw_through_the_bus();  // still black at the origin
    bench_shots_at_pages(4);
    bench_shots_at_pages(5);
    vga_put_pixel(0, 0, 1);
    bench_shots_at_pages(6);
    bench_shots_at_wait();
    // Nothing is written while the program runs.
    EXPECT_FALSE(exists(early));
    EXPECT_FALSE(exists(wait));
    EXPECT_TRUE(bench_shots_finish());
    EXPECT_EQ(red_at_origin(early), 0x00);
    EXPECT_EQ(red_at_origin(wait), 0xFF);
    EXPECT_FALSE(exists(never));
    std::string summary = bench_shots_summary();
    EXPECT_NE(summary.find(early), std::string::npos) << summary;
    EXPECT_NE(summary.find(never + " (not taken: only 6 page writes)"), std::string::npos)
        << summary;
}

TEST_F(ScreenshotTest, KeyWaitPictureIsTheFirstWaitsEvenWhenTheProgramWaitsAgain) {
    std::string path = dir.file("wait.png");
    bench_shots_setup({{path, false, 0}});
    draw_through_the_bus();
    vga_put_pixel(0, 0, 1);
    bench_shots_at_wait();
    vga_put_pixel(0, 0, 0);
    bench_shots_at_wait();
    EXPECT_TRUE(bench_shots_finish());
    EXPECT_EQ(red_at_origin(path), 0xFF);
}

TEST_F(ScreenshotTest, KeyWaitPictureIsTakenAtTheEndWhenNoWaitCame) {
    std::string path = dir.file("end.png");
    bench_shots_setup({{path, false, 0}});
    EXPECT_FALSE(bench_shots_want_pages());
    draw_through_the_bus();
    EXPECT_TRUE(bench_shots_finish());
    EXPECT_TRUE(exists(path));
    EXPECT_NE(bench_shots_summary().find("(at the end of the run)"), std::string::npos);
}

TEST_F(ScreenshotTest, NoPictureOfAScreenNothingWasDrawnOn) {
    std::string wait = dir.file("wait.png"), early = dir.file("early.png");
    bench_shots_setup({{wait, false, 0}, {early, true, 1}});
    bench_shots_at_pages(1);
    bench_shots_at_wait();
    EXPECT_TRUE(bench_shots_finish());
    EXPECT_FALSE(exists(wait));
    EXPECT_FALSE(exists(early));
    std::string summary = bench_shots_summary();
    EXPECT_NE(summary.find(wait + " (not saved: nothing drawn)"), std::string::npos) << summary;
    EXPECT_NE(summary.find(early + " (not saved: nothing drawn)"), std::string::npos) << summary;
}

}  // namespace
