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

#endif
