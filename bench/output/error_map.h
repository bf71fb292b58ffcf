// The error map: where a run's wrong bytes lie, as a picture
// (--error-map FILE.png) and as data in the results file. Each bank is a
// grid of its 32 pages (columns) by the passes of the bank tests (rows,
// one per pattern, every run's wrong bytes of that pattern added), coloured
// by the wrong bytes read back there, and a row of the other passes (the
// thorough test's backgrounds); beside it the data bits that were wrong in
// the bank tests and which way, and the card-level finding of the report as
// the caption. The data come from the bus (bench/run/frame_watch.h).
#ifndef BENCH_ERROR_MAP_H
#define BENCH_ERROR_MAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/run/frame_watch.h"
#include "bench/run/session.h"

// The map as one JSON value: null when the frame was not watched.
std::string bench_error_map_json(const BenchOptions& options);

// The picture's layout, for the test that reads it back.
enum {
    BENCH_MAP_WIDTH = 744,
    BENCH_MAP_CELL_W = 10,  // a page's cell, with a one-pixel gap
    BENCH_MAP_CELL_H = 10,  // a pass's row, with a two-pixel gap
    BENCH_MAP_ROWS = 6      // the bank tests' five patterns, then the other passes
};
struct BenchMapPoint {
    int x, y;
};
// The banks the picture shows (fitted, or with a wrong byte), top to bottom.
std::vector<int> bench_error_map_banks(const BenchOptions& options, const BenchErrorMap& map);
// The row a pass is drawn in, and a row's name.
int bench_error_map_row(const BenchMapPass& pass);
const char* bench_error_map_row_name(int row);
// The centre of the cell of page `page` in row `row` of the `slot`th bank
// shown, and of the box of data bit `bit`.
BenchMapPoint bench_error_map_cell(int slot, int row, int page);
BenchMapPoint bench_error_map_bit(int slot, int bit);

// The colours: of a cell by its wrong bytes (-1: no pass read it back),
// and of a bit box by the way it was wrong.
void bench_error_map_cell_colour(int64_t wrong, uint8_t rgb[3]);
void bench_error_map_bit_colour(bool rose, bool fell, uint8_t rgb[3]);

// Draws the picture of this run into `rgb` (BENCH_MAP_WIDTH x height);
// its height.
int bench_error_map_draw(const BenchOptions& options, const BenchOutcome& outcome,
                         std::vector<uint8_t>& rgb);

// Writes the picture to `path` safely; false with the reason in `error`.
bool bench_error_map_write(const std::string& path, const BenchOptions& options,
                           const BenchOutcome& outcome, std::string& error);

#endif
