// Screenshots: the picture the simulated monitor shows, saved as a PNG.
#ifndef BENCH_SCREENSHOT_H
#define BENCH_SCREENSHOT_H

#include <cstdint>
#include <string>

// Writes an 8-bit RGB image of width x height pixels (rows top to bottom,
// three bytes a pixel) to `path` through a temporary file beside it; false
// with a message in `error`, `path` then left as it was. A file there that
// already holds these pixels is left as it is.
bool bench_png_write(const std::string& path, const uint8_t* rgb, int width, int height,
                     std::string& error);

// Renders the VGA's picture and writes it to `path`.
bool bench_screenshot(const std::string& path, std::string& error);

#endif
