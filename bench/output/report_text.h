// The program's fault report read back from its standard output: one entry
// per bank block ("Bank n  Un  size : N errors", the first-fault line and
// the diagnosis lines up to the empty line that ends the block).
#ifndef BENCH_REPORT_TEXT_H
#define BENCH_REPORT_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

struct BenchBankReport {
    int bank;
    int chip;  // the n of Un
    std::string size;
    int64_t errors;
    bool has_first;  // the first-fault line was there and well formed
    unsigned page, offset, wrote, read, and_mask, or_mask, bad;
    std::vector<std::string> diagnosis;  // the block's further lines, blanks trimmed
};

// The bank blocks of the report in `output` (CR LF or LF line ends), in
// the order printed; none when there is no report.
std::vector<BenchBankReport> bench_read_report(const std::string& output);

// The card-level lines of the report (each "Card: ..." line and the lines
// indented under it, blanks trimmed), in the order printed; none when the
// report has none.
std::vector<std::string> bench_read_card_lines(const std::string& output);

// The errors a card-level line says its finding added to the test's total
// (its " (N errors)" before the full stop), 0 when it gives none.
int64_t bench_card_line_errors(const std::string& line);

// The bank a card-level line says is fitted though the bank mask hides it
// ("Card: bank-mask bit N reads 0, but Un is fitted..."), its chip in
// `chip`; -1 for any other line.
int bench_card_line_hidden_bank(const std::string& line, int& chip);

// The errors of the whole report: its bank blocks' and its card-level
// lines' added up, -1 when it has neither.
int64_t bench_report_total_errors(const std::string& output);

// The frame test's line of an exit 3 ("Frame test: ..."), or "" when none.
std::string bench_read_frame_line(const std::string& output);

// The thorough test's part: the heading "Thorough test: banks ..., N
// errors." and a block per bank it found at fault ("Thorough  Bank n  Un
// size : N errors", the first-wrong-byte line and the diagnosis up to an
// empty line).
struct BenchThoroughBank {
    int bank;
    int chip;  // the n of Un
    int64_t errors;
    std::string first;                   // the first-wrong-byte line, blanks trimmed
    std::vector<std::string> diagnosis;  // the block's further lines, blanks trimmed
};

struct BenchThoroughReport {
    std::string heading;  // empty when the report has no thorough part
    std::vector<BenchThoroughBank> banks;
};

BenchThoroughReport bench_read_thorough(const std::string& output);

// Whether the program's words ask for the thorough test: "/T" or "/T:s" in
// either case, as the program reads them.
bool bench_thorough_requested(const std::vector<std::string>& program_words);

// The number of test runs the program's words ask for, as the program reads
// them: "/R:n" in either case or a bare number n, 1 to 99 (below 1 or with a
// sign, 1; above, 99), the last one given; 3 without one.
int bench_runs_requested(const std::vector<std::string>& program_words);

#endif
