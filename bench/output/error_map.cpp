// The error map's picture and data: drawn from the bus watch's map and the
// report's card-level lines, in the ROM's 8x8 font.
#include "bench/output/error_map.h"

#include <algorithm>
#include <cstdio>

#include "bench/output/report_text.h"
#include "bench/output/screenshot.h"
#include "simpc/card.h"
#include "simpc/rom.h"

namespace {

// Pixel layout, each x and y built from the ones before it. With 32 pages of 10 pixels, the bit
// boxes start at 168 + 320 + 16 = 504 and the counts at 504 + 96 + 8 = 608. BANK_H is seven rows
// of 10 plus a 12-pixel gap, 82. TEXT_COLUMNS is (744 - 16) / 8 = 91 glyphs.
enum {
    MARGIN = 8,
    LINE = 10,  // a text line, 8 pixels of glyph and two of space
    ROWS = BENCH_MAP_ROWS,
    BANK_LABEL_X = MARGIN,
    PATTERN_LABEL_X = 88,
    CELLS_X = 168,
    BITS_X = CELLS_X + BENCH_MAP_PAGES * BENCH_MAP_CELL_W + 16,
    BIT_W = 12,
    COUNT_X = BITS_X + 8 * BIT_W + 8,
    BANKS_Y = 4 * LINE + MARGIN,
    BANK_H = ROWS * BENCH_MAP_CELL_H + 12,
    TEXT_COLUMNS = (BENCH_MAP_WIDTH - 2 * MARGIN) / 8
};

const uint8_t BACKGROUND[3] = {16, 16, 24};
const uint8_t TEXT[3] = {220, 220, 220};
const uint8_t DIM_TEXT[3] = {150, 150, 160};

std::string number(uint64_t n) { return std::to_string(n); }

// Taking the array by reference keeps its length in the type, so only a full per-page array can be
// passed.
std::string page_counts(const uint32_t (&wrong)[BENCH_MAP_PAGES]) {
    std::string list = "[";
    for (int p = 0; p < BENCH_MAP_PAGES; p++) list += (p ? ", " : "") + number(wrong[p]);
    return list + "]";
}

// Indexed by row. The first BENCH_PASSES_PER_RUN names are also what bench_error_map_row compares
// a pass's pattern with, so renaming or reordering one moves passes to another row. The last two
// stand at BENCH_MAP_OTHER_ROW and BENCH_MAP_CHECK_ROW.
const char* const ROW_NAMES[BENCH_MAP_ROWS] = {"0x00",      "0xFF", "0x55",  "0xAA",
                                               "addr^data", "/T",   "checks"};

// The highest run number among the bank's passes, not a count of them; 0 when there are none or
// when they all have run 0, which marks a pass outside the bank tests.
int runs_of(const BenchMapBank& bank) {
    int runs = 0;
    for (const BenchMapPass& pass : bank.passes) runs = std::max(runs, pass.run);
    return runs;
}

// Marks each run that has a wrong byte on some page, then counts the marks, so two wrong passes in
// run 2 count once. Runs number from 1, hence the extra element; slot 0 stays false.
int runs_with_errors(const BenchMapBank& bank) {
    std::vector<bool> wrong((size_t)runs_of(bank) + 1, false);
    for (const BenchMapPass& pass : bank.passes)
        for (uint32_t w : pass.wrong)
            if (w && pass.run > 0) wrong[(size_t)pass.run] = true;
    int runs = 0;
    for (bool w : wrong) runs += w;
    return runs;
}

int bank_test_passes(const BenchMapBank& bank) {
    int passes = 0;
    for (const BenchMapPass& pass : bank.passes) passes += pass.run > 0;
    return passes;
}

// --- drawing ---

struct Canvas {
    std::vector<uint8_t>& rgb;
    int height;
};

// Clips at the right and bottom edges only, so x and y must not be negative.
void fill(Canvas& c, int x, int y, int w, int h, const uint8_t colour[3]) {
    for (int yy = y; yy < y + h && yy < c.height; yy++)
        for (int xx = x; xx < x + w && xx < BENCH_MAP_WIDTH; xx++) {
            uint8_t* px = &c.rgb[((size_t)yy * BENCH_MAP_WIDTH + xx) * 3];
            px[0] = colour[0];
            px[1] = colour[1];
            px[2] = colour[2];
        }
}

// Sets only the glyph's lit pixels, leaving what is already behind them, with bit 0x80 as the
// leftmost column. A byte beyond the font's glyphs is drawn as '?', and text running past the
// right edge is cut off by fill.
void text(Canvas& c, int x, int y, const std::string& s, const uint8_t colour[3]) {
    for (size_t i = 0; i < s.size(); i++) {
        unsigned char ch = (unsigned char)s[i];
        const uint8_t* glyph = SIMROM_FONT_8X8[ch < SIMROM_FONT_GLYPHS ? ch : '?'];
        for (int row = 0; row < 8; row++)
            for (int bit = 0; bit < 8; bit++)
                if (glyph[row] & (0x80 >> bit))
                    fill(c, x + (int)i * 8 + bit, y + row, 1, 1, colour);
    }
}

// Words wrapped to the picture's width, continued lines indented.
std::vector<std::string> wrapped(const std::string& line) {
    std::vector<std::string> lines;
    std::string rest = line;
    while (rest.size() > TEXT_COLUMNS) {
        // The search starts at index 91, one past the last column, because a space there means
        // that the 91 characters before it fit exactly.
        size_t cut = rest.rfind(' ', TEXT_COLUMNS);
        // A space among the first 8 characters is ignored. Otherwise the two-space indent of a
        // continued line could be picked as the break before a long word, and the loop would make
        // no progress. Such a word is cut at the full width instead.
        if (cut == std::string::npos || cut < 8) cut = TEXT_COLUMNS;
        lines.push_back(rest.substr(0, cut));
        // The space at the break is dropped, but a character at a forced cut is kept for the next
        // line.
        rest = "  " + rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    lines.push_back(rest);
    return lines;
}

bool thorough_passes(const BenchMapBank& bank) {
    for (const BenchMapPass& pass : bank.passes)
        if (pass.run == 0) return true;
    return false;
}

bool check_reads(const BenchMapBank& bank) {
    for (bool read : bank.check_read)
        if (read) return true;
    return false;
}

std::vector<std::string> caption_lines(const BenchOutcome& o) {
    std::vector<std::string> lines;
    // Only a program that gave its verdict made its card-level finding.
    if (o.outcome != "PASS" && o.outcome != "errors found") {
        lines.push_back(
            "Card-level finding: none made; the run ended without the program's "
            "verdict (" +
            o.outcome + ").");
        return lines;
    }
    std::vector<std::string> card = bench_read_card_lines(o.output);
    if (card.empty()) {
        lines.push_back(o.total_errors > 0 ? "Card-level finding: none; the report names each "
                                             "failed chip's own fault."
                                           : "Card-level finding: none.");
        return lines;
    }
    lines.push_back("Card-level finding:");
    // A line that does not begin with "Card: " continues the finding before it and is indented.
    // The indent is added before wrapping, so it counts towards the width.
    for (const std::string& l : card)
        for (const std::string& w : wrapped((l.rfind("Card: ", 0) == 0 ? "" : "  ") + l))
            lines.push_back(w);
    return lines;
}

void draw_legend(Canvas& c, int y) {
    struct Swatch {
        int64_t wrong;
        const char* label;
    };
    // Each sample is the lowest count of its colour class in bench_error_map_cell_colour, so a
    // changed threshold there needs a changed sample and label here.
    const Swatch cells[] = {
        {-1, "not read"}, {0, "right"}, {1, "1-16"}, {17, "17-4096"}, {4097, "more wrong bytes"}};
    int x = MARGIN;
    text(c, x, y, "Cells:", DIM_TEXT);
    x += 7 * 8;
    for (const Swatch& s : cells) {
        uint8_t rgb[3];
        bench_error_map_cell_colour(s.wrong, rgb);
        fill(c, x, y, 9, 7, rgb);
        text(c, x + 12, y, s.label, DIM_TEXT);
        // Moves past the 12 pixels of swatch and gap, the label at 8 pixels a glyph, and 12 more
        // before the next swatch.
        x += 12 + 8 * (int)std::string(s.label).size() + 12;
    }
    y += LINE;
    x = MARGIN;
    text(c, x, y, "Bits: ", DIM_TEXT);
    x += 7 * 8;
    const struct {
        bool rose, fell;
        const char* label;
    } bits[] = {{false, false, "never wrong"},
                {true, false, "read 1, written 0"},
                {false, true, "read 0, written 1"},
                {true, true, "both"}};
    for (const auto& b : bits) {
        uint8_t rgb[3];
        bench_error_map_bit_colour(b.rose, b.fell, rgb);
        fill(c, x, y, 9, 7, rgb);
        text(c, x + 12, y, b.label, DIM_TEXT);
        x += 12 + 8 * (int)std::string(b.label).size() + 12;
    }
    uint8_t grey[3];
    bench_error_map_cell_colour(-1, grey);
    fill(c, x, y, 9, 7, grey);
    text(c, x + 12, y, "not read", DIM_TEXT);
}

// `slot` is the place in the picture and `bank` the number in the label; they differ when a lower
// bank is left out. The cell and box positions here must agree with bench_error_map_cell and
// bench_error_map_bit.
void draw_bank(Canvas& c, int slot, int bank, const BenchMapBank& b) {
    int y = BANKS_Y + slot * BANK_H;
    text(c, BANK_LABEL_X, y, "Bank " + number(bank) + " U" + number(bank + 2), TEXT);
    for (int r = 0; r < ROWS; r++)
        text(c, PATTERN_LABEL_X, y + r * BENCH_MAP_CELL_H, ROW_NAMES[r], DIM_TEXT);
    for (int r = 0; r < ROWS; r++)
        for (int p = 0; p < BENCH_MAP_PAGES; p++) {
            uint8_t rgb[3];
            bench_error_map_cell_colour(bench_error_map_wrong(b, r, p), rgb);
            fill(c, CELLS_X + p * BENCH_MAP_CELL_W, y + r * BENCH_MAP_CELL_H, BENCH_MAP_CELL_W - 1,
                 BENCH_MAP_CELL_H - 2, rgb);
        }
    uint8_t rose = 0, fell = 0;
    bench_error_map_bits(b, rose, fell);
    bool read_back = bench_error_map_read_back(b);
    // D7 is drawn leftmost, under the headings that bench_error_map_draw puts at both ends.
    for (int bit = 7; bit >= 0; bit--) {
        uint8_t rgb[3];
        // A bank that nothing read back also has both masks clear, which would paint its boxes as
        // never wrong; it gets the "not read" grey instead.
        if (read_back)
            bench_error_map_bit_colour(rose >> bit & 1, fell >> bit & 1, rgb);
        else
            bench_error_map_cell_colour(-1, rgb);
        fill(c, BITS_X + (7 - bit) * BIT_W, y, BIT_W - 1, ROWS * BENCH_MAP_CELL_H - 2, rgb);
    }
    text(c, COUNT_X, y, number(b.wrong_bytes), TEXT);
    text(c, COUNT_X, y + LINE, b.wrong_bytes == 1 ? "wrong byte" : "wrong bytes", DIM_TEXT);
    int line = 2;
    if (bank_test_passes(b) > 0)
        text(c, COUNT_X, y + line++ * LINE,
             "in " + number(runs_with_errors(b)) + " of " + number(runs_of(b)) +
                 (runs_of(b) == 1 ? " run" : " runs"),
             DIM_TEXT);
    else
        text(c, COUNT_X, y + line++ * LINE, "not tested", DIM_TEXT);
    if (thorough_passes(b))
        text(c, COUNT_X, y + line++ * LINE, "/T: " + number(b.other_pass_wrong),
             b.other_pass_wrong ? TEXT : DIM_TEXT);
    if (check_reads(b))
        text(c, COUNT_X, y + line++ * LINE, "checks: " + number(b.check_wrong),
             b.check_wrong ? TEXT : DIM_TEXT);
}

}  // namespace

// A bank outside the card's mask is still listed once a pass was recorded on it, with or without
// wrong bytes: mask 0x01 and a pass on bank 1 give banks 0 and 1. A bank's index in the result is
// the `slot` used for drawing.
std::vector<int> bench_error_map_banks(const BenchOptions& options, const BenchErrorMap& map) {
    std::vector<int> banks;
    for (int b = 0; b < BENCH_MAP_BANKS; b++)
        if ((options.card.present && (options.card.bank_mask >> b & 1)) ||
            !map.banks[b].passes.empty())
            banks.push_back(b);
    return banks;
}

// A pass with run 0 goes to the other row even if its pattern has a bank test's name, and so does
// a numbered run whose pattern matches no name.
int bench_error_map_row(const BenchMapPass& pass) {
    if (pass.run > 0)
        for (int r = 0; r < BENCH_PASSES_PER_RUN; r++)
            if (pass.pattern == ROW_NAMES[r]) return r;
    return BENCH_MAP_OTHER_ROW;
}

// Keeps "not read" (-1) apart from "read and right" (0). The check row has its own counters; the
// other rows add up the passes that belong to them.
int64_t bench_error_map_wrong(const BenchMapBank& bank, int row, int page) {
    if (row == BENCH_MAP_CHECK_ROW)
        return bank.check_read[page] ? (int64_t)bank.check_wrong_at[page] : -1;
    int64_t wrong = -1;
    for (const BenchMapPass& pass : bank.passes) {
        if (bench_error_map_row(pass) != row) continue;
        // A pass cut short read back only the pages before the one it stopped at.
        if (!pass.verified && pass.wrong[page] == 0) continue;
        // Lifts the -1 to 0 before the first addition: passes with 3 and 0 wrong bytes give 3, not
        // 2.
        wrong = std::max<int64_t>(wrong, 0) + pass.wrong[page];
    }
    return wrong;
}

bool bench_error_map_read_back(const BenchMapBank& bank) {
    for (int row = 0; row < ROWS; row++)
        for (int page = 0; page < BENCH_MAP_PAGES; page++)
            if (bench_error_map_wrong(bank, row, page) >= 0) return true;
    return false;
}

// Overwrites both outputs with the union of the bank's, the checks' and the passes' masks. The
// JSON's read_1 and read_0 hold the bank's own masks alone, so they can show fewer bits than the
// picture.
void bench_error_map_bits(const BenchMapBank& bank, uint8_t& rose, uint8_t& fell) {
    rose = (uint8_t)(bank.rose | bank.check_rose);
    fell = (uint8_t)(bank.fell | bank.check_fell);
    for (const BenchMapPass& pass : bank.passes) {
        rose |= pass.rose;
        fell |= pass.fell;
    }
}

std::vector<std::string> bench_error_map_caption(const BenchOutcome& outcome) {
    return caption_lines(outcome);
}

const char* bench_error_map_row_name(int row) { return ROW_NAMES[row]; }

// The painted part of a cell is 9 by 8 pixels, so the point lies 4 in from its left and top. Slot
// 1, row 2, page 3 gives x = 168 + 30 + 4 = 202 and y = 48 + 82 + 20 + 4 = 154.
BenchMapPoint bench_error_map_cell(int slot, int row, int page) {
    return BenchMapPoint{
        CELLS_X + page * BENCH_MAP_CELL_W + BENCH_MAP_CELL_W / 2 - 1,
        BANKS_Y + slot * BANK_H + row * BENCH_MAP_CELL_H + BENCH_MAP_CELL_H / 2 - 1};
}

// Counts boxes from D7 on the left: in slot 0, bit 7 is at x = 510 and bit 0 at x = 594, both at y
// = 83.
BenchMapPoint bench_error_map_bit(int slot, int bit) {
    return BenchMapPoint{BITS_X + (7 - bit) * BIT_W + BIT_W / 2,
                         BANKS_Y + slot * BANK_H + ROWS * BENCH_MAP_CELL_H / 2};
}

void bench_error_map_cell_colour(int64_t wrong, uint8_t rgb[3]) {
    static const uint8_t colours[5][3] = {
        {56, 56, 64}, {0, 120, 40}, {240, 220, 0}, {250, 140, 0}, {220, 20, 20}};
    // The upper limits belong to the lower class: 16 is still yellow and 17 orange, 4096 orange
    // and 4097 red.
    int i = wrong < 0 ? 0 : wrong == 0 ? 1 : wrong <= 16 ? 2 : wrong <= 4096 ? 3 : 4;
    for (int k = 0; k < 3; k++) rgb[k] = colours[i][k];
}

void bench_error_map_bit_colour(bool rose, bool fell, uint8_t rgb[3]) {
    static const uint8_t colours[4][3] = {
        {0, 120, 40}, {40, 110, 250}, {210, 60, 210}, {220, 20, 20}};
    // The two directions form an index: 0 for neither, 1 for rose, 2 for fell, 3 for both.
    int i = (rose ? 1 : 0) + (fell ? 2 : 0);
    for (int k = 0; k < 3; k++) rgb[k] = colours[i][k];
}

// Reads the frame watch's current map, so it describes whatever has been recorded when it is
// called. The masks read_1 and read_0 are written in decimal: D3 alone is 8.
std::string bench_error_map_json(const BenchOptions& options) {
    const BenchErrorMap& map = bench_frame_watch_map();
    if (!map.watched) return "null";
    std::string j = "{\"passes_per_run\": " + number(BENCH_PASSES_PER_RUN) + ", \"banks\": [";
    bool first = true;
    for (int b : bench_error_map_banks(options, map)) {
        const BenchMapBank& bank = map.banks[b];
        j += std::string(first ? "" : ", ") + "{\"bank\": " + number(b) +
             ", \"passes\": " + number((uint64_t)bank_test_passes(bank)) +
             ", \"other_passes\": " + number(bank.passes.size() - (size_t)bank_test_passes(bank)) +
             ", \"wrong_bytes\": " + number(bank.wrong_bytes) +
             ", \"wrong_bits\": " + number(bank.wrong_bits) + ", \"read_1\": " + number(bank.rose) +
             ", \"read_0\": " + number(bank.fell) +
             ", \"other_pass_wrong_bytes\": " + number(bank.other_pass_wrong) +
             ", \"other_wrong_bytes\": " + number(bank.other_wrong) +
             ", \"check_wrong_bytes\": " + number(bank.check_wrong) + ", \"wrong_passes\": [";
        first = false;
        bool first_pass = true;
        for (size_t i = 0; i < bank.passes.size(); i++) {
            const BenchMapPass& pass = bank.passes[i];
            uint64_t wrong = 0;
            for (uint32_t w : pass.wrong) wrong += w;
            // Passes without a wrong byte are left out, but "pass" keeps the position among all
            // the bank's passes. If only the third was wrong, the list has one entry with "pass":
            // 3, which is why the comma depends on first_pass and not on i.
            if (!wrong) continue;
            // The pattern's name is the bench's own ASCII ("0x55", "addr^data").
            j += std::string(first_pass ? "" : ", ") + "{\"pass\": " + number(i + 1) +
                 ", \"run\": " + (pass.run > 0 ? number((uint64_t)pass.run) : "null") +
                 ", \"pattern\": \"" + pass.pattern + "\", \"pages\": " + page_counts(pass.wrong) +
                 "}";
            first_pass = false;
        }
        j += "]}";
    }
    return j + "]}";
}

int bench_error_map_draw(const BenchOptions& options, const BenchOutcome& o,
                         std::vector<uint8_t>& rgb) {
    const BenchErrorMap& map = bench_frame_watch_map();
    std::vector<int> banks = map.watched ? bench_error_map_banks(options, map) : std::vector<int>{};
    std::vector<std::string> caption = bench_error_map_caption(o);
    // Must match the steps of y below, since fill drops what lies under the last row. Two banks
    // and a one-line caption need 48 + 164 + 30 + 10 + 8 = 260 pixels.
    int height =
        BANKS_Y + (int)banks.size() * BANK_H + 3 * LINE + (int)caption.size() * LINE + MARGIN;
    rgb.assign((size_t)BENCH_MAP_WIDTH * height * 3, 0);
    Canvas c{rgb, height};
    fill(c, 0, 0, BENCH_MAP_WIDTH, height, BACKGROUND);
    uint64_t wrong = 0, thorough = 0, check = 0;
    int runs = 0;
    for (int b : banks) {
        wrong += map.banks[b].wrong_bytes;
        thorough += map.banks[b].other_pass_wrong;
        check += map.banks[b].check_wrong;
        runs = std::max(runs, runs_of(map.banks[b]));
    }
    text(c, MARGIN, MARGIN, "Where the wrong bytes lie: bank, pass and page", TEXT);
    std::string outcome = "exit " + number((uint64_t)o.exit_status) + " (" + o.outcome +
                          "); wrong bytes: " + number(wrong) + " in the bank tests (" +
                          number((uint64_t)runs) + (runs == 1 ? " run)" : " runs)");
    if (thorough) outcome += ", " + number(thorough) + " in /T";
    if (check) outcome += ", " + number(check) + " in checks";
    // Replaces the whole line, as the zero totals would otherwise read like a clean result. The
    // legend and caption are still drawn, with no banks between them.
    if (!map.watched) outcome = "no page frame was watched: no bank was tested";
    text(c, MARGIN, MARGIN + LINE, outcome, DIM_TEXT);
    text(c, CELLS_X, MARGIN + 2 * LINE + 4, "page 0", DIM_TEXT);
    // The two glyphs are 16 pixels wide, so starting 8 to the left of the last column ends them
    // over its cell.
    text(c, CELLS_X + 31 * BENCH_MAP_CELL_W - 8, MARGIN + 2 * LINE + 4, "31", DIM_TEXT);
    text(c, BITS_X, MARGIN + 2 * LINE + 4, "D7", DIM_TEXT);
    text(c, BITS_X + 7 * BIT_W - 4, MARGIN + 2 * LINE + 4, "D0", DIM_TEXT);
    for (size_t slot = 0; slot < banks.size(); slot++)
        draw_bank(c, (int)slot, banks[slot], map.banks[banks[slot]]);
    int y = BANKS_Y + (int)banks.size() * BANK_H;
    draw_legend(c, y);
    y += 3 * LINE;
    for (const std::string& line : caption) {
        text(c, MARGIN, y, line, TEXT);
        y += LINE;
    }
    return height;
}

// Draws the whole picture in memory first, so the height is known before the PNG is written; a
// failure reported here comes from bench_png_write.
bool bench_error_map_write(const std::string& path, const BenchOptions& options,
                           const BenchOutcome& outcome, std::string& error) {
    std::vector<uint8_t> rgb;
    int height = bench_error_map_draw(options, outcome, rgb);
    return bench_png_write(path, rgb.data(), BENCH_MAP_WIDTH, height, error);
}
