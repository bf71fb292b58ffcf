// Screenshots: the VGA's picture through libpng into a file, written safely.
#include "bench/output/screenshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/output/output_file.h"
#include "simpc/vga.h"

namespace {

struct PngError {
    std::string* message;
};

void on_png_error(png_structp png, png_const_charp text) {
    *static_cast<PngError*>(png_get_error_ptr(png))->message = text;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// The file's own writes, so that a failed one is told by its reason ("File
// too large", "No space left on device") as every other output's is.
void png_write_file(png_structp png, png_bytep data, size_t length) {
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (fwrite(data, 1, length, file) != length) png_error(png, strerror(errno ? errno : EIO));
}

void png_flush_file(png_structp png) {
    FILE* file = static_cast<FILE*>(png_get_io_ptr(png));
    if (fflush(file) != 0) png_error(png, strerror(errno ? errno : EIO));
}

// Everything that setjmp may return through lives here, not in locals of
// the function that calls it.
bool write_rows(FILE* file, const uint8_t* rgb, int width, int height, std::string& error) {
    PngError handler = {&error};
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &handler, on_png_error, on_png_warning);
    if (!png) return error = "out of memory", false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return error = "out of memory", false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, png_write_file, png_flush_file);
    png_set_IHDR(png, info, (png_uint_32)width, (png_uint_32)height, 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The picture is a few flat colours: unfiltered rows at zlib's fastest
    // level take a fifth of the default's time for twice its small size.
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    for (int y = 0; y < height; y++) png_write_row(png, rgb + (size_t)y * width * 3);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

// True when `path` is a regular file holding a PNG of exactly these
// pixels: writing it again would change its bytes, not its picture.
bool same_picture(const std::string& path, const uint8_t* rgb, int width, int height) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    if ((int)image.width != width || (int)image.height != height) {
        png_image_free(&image);
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> old(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, old.data(), 0, nullptr)) return false;
    return old.size() == (size_t)width * height * 3 && memcmp(old.data(), rgb, old.size()) == 0;
}

}  // namespace

bool bench_png_write(const std::string& path, const uint8_t* rgb, int width, int height,
                     std::string& error) {
    // A picture made again with the same pixels leaves its file as it was,
    // so that regenerated pictures in the repository change only when they
    // look different.
    if (same_picture(path, rgb, width, height))
        return access(path.c_str(), W_OK) == 0 || (error = path + ": " + strerror(errno), false);
    return bench_output_write(
        path,
        [&](FILE* file, std::string& reason) {
            return write_rows(file, rgb, width, height, reason);
        },
        error);
}

bool bench_screenshot(const std::string& path, std::string& error) {
    std::vector<uint8_t> rgb((size_t)SIMVGA_WIDTH * SIMVGA_HEIGHT * 3);
    simvga_render(rgb.data());
    return bench_png_write(path, rgb.data(), SIMVGA_WIDTH, SIMVGA_HEIGHT, error);
}
