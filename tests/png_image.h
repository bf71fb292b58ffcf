// Reads a PNG back as 8-bit RGB, for tests that compare pictures.
#ifndef TESTS_PNG_IMAGE_H
#define TESTS_PNG_IMAGE_H

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Pixels are packed top row first, three bytes each with no row padding, so (x, y) starts at 3 *
// (y * width + x).
struct Image {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
};

inline bool read_png(const std::string& path, Image& out) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Must follow the header read, which fills in the file's own format, and precede
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGB;
    out.width = (int)image.width;
    out.height = (int)image.height;
    out.rgb.resize(PNG_IMAGE_SIZE(image));
    // With no background given, transparent pixels blend onto what the buffer already holds: black
    // for a fresh Image.
    return png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
}

#endif
