// The error map: where a run's wrong bytes lie, as a picture
// (--error-map FILE.png) and as data in the results file. Each bank is a
// grid of its 32 pages (columns) by the passes of the bank tests (rows,
// one per pattern, every run's wrong bytes of that pattern added), coloured
// by the wrong bytes read back there, a row of the other passes (the
// thorough test's backgrounds) and a row of the reads of a few bytes that
// check the bank after its tests (the card-wide check, the diagnosis's walk);
// beside it the data bits that were wrong in any of them and which way,
// and the card-level finding of the report as the caption. The data come
// from the bus (bench/machine/frame_watch.h).
#ifndef BENCH_ERROR_MAP_H
#define BENCH_ERROR_MAP_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/machine/frame_watch.h"
#include "bench/output/run_record.h"

// The map as one JSON value: null when the frame was not watched.
std::string bench_error_map_json(const BenchOptions& options);

// The picture's layout, for the test that reads it back.
enum {
    BENCH_MAP_WIDTH = 744,
    BENCH_MAP_CELL_W = 10,  // a page's cell, with a one-pixel gap
    BENCH_MAP_CELL_H = 10,  // a pass's row, with a two-pixel gap
    BENCH_MAP_ROWS = 7,     // the bank tests' five patterns, the other passes, the check
    BENCH_MAP_OTHER_ROW = 5,
    BENCH_MAP_CHECK_ROW = 6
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
// and of a bit box by the way it was wrong (or as a cell nothing read, for
// a bank nothing read back).
void bench_error_map_cell_colour(int64_t wrong, uint8_t rgb[3]);
void bench_error_map_bit_colour(bool rose, bool fell, uint8_t rgb[3]);

// The wrong bytes of a bank's cell: those of the passes drawn in `row` at
// `page` (or of the checks' reads there), -1 where none read it.
int64_t bench_error_map_wrong(const BenchMapBank& bank, int row, int page);
// Whether anything read the bank back, and the bits wrong in all its rows
// (read as 1 where 0 was written, read as 0 where 1 was).
bool bench_error_map_read_back(const BenchMapBank& bank);
void bench_error_map_bits(const BenchMapBank& bank, uint8_t& rose, uint8_t& fell);

// The caption's lines: the report's card-level finding, that there is
// none, or, for a run that ended without the program's verdict (aborted,
// no card, a signal, a limit), that none was made.
std::vector<std::string> bench_error_map_caption(const BenchOutcome& outcome);

// Draws the picture of this run into `rgb` (BENCH_MAP_WIDTH x height);
// its height.
int bench_error_map_draw(const BenchOptions& options, const BenchOutcome& outcome,
                         std::vector<uint8_t>& rgb);

// Writes the picture to `path` safely; false with the reason in `error`.
bool bench_error_map_write(const std::string& path, const BenchOptions& options,
                           const BenchOutcome& outcome, std::string& error);

#endif
