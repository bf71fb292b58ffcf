// The parts the printed fault report names, read from its text: each
// finding (a "Card: ..." line, a bank block's "-> ..." line, the frame
// test's line) with the parts it names, in the order printed, so that CI
// and the diagnosis grader can check where the report sends the repair
// bench without reading its sentences.
#ifndef BENCH_OUTPUT_REPORT_PARTS_H
#define BENCH_OUTPUT_REPORT_PARTS_H

#include <string>
#include <vector>

struct BenchNamedPart {
    int finding;       // which finding named it, 0 for the first printed
    std::string part;  // "U4", "D4 of U5", "A0 and A8 of U4", "D1", "CE of U3", ...
    std::string kind;  // "not-driven", "stuck-high", "bridged", "shorted", ...
    bool card;         // a part the chips share (a card line), else one chip's
    bool alternative;  // named after ", or ": another reading of the same finding
    int chip;          // the n of Un of a chip's part; 0 for a part of the card
    // A window ("intermittent ... run R ... pages A-B"): run 0 when none,
    // the pages -1 when the finding gives none.
    int run, first_page, last_page;
    // One bad cell: its page and offset, -1 for every other part.
    int cell_page, cell_offset;
};

// The named parts of the report in `output`, in the order printed: the
// card-level lines, the bank blocks, the thorough test's blocks, the frame
// test's line.
std::vector<BenchNamedPart> bench_read_named_parts(const std::string& output);

// The parts one finding names. `text` is the finding with its first
// marker cut off ("Card: ", "-> ") and its lines joined with blanks;
// `chip` is the bank block's chip (0 for a card line, -1 for the frame
// test's line); `finding` is copied into every part.
std::vector<BenchNamedPart> bench_finding_parts(const std::string& text, int chip, int finding);

// The parts a thorough test block's finding names (`chip` its chip).
std::vector<BenchNamedPart> bench_thorough_finding_parts(const std::string& text, int chip,
                                                         int finding);

// The phrases (their patterns) that no finding of `outputs` (whole
// reports, or frame test lines) matched, leaving out the rows that catch a
// part named in words no other row knows: what the program no longer
// prints, or what the reports given do not show.
std::vector<std::string> bench_phrases_unused(const std::vector<std::string>& outputs);

// The "named" list of the results file: a JSON array.
std::string bench_named_parts_json(const std::vector<BenchNamedPart>& parts);

#endif
