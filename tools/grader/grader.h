// The diagnosis grader: random fault sets from the bench's fault tables
// run through the whole program, and what its report names graded against
// what the bench injected (right, misleading, passed, refused).
#ifndef TOOLS_GRADER_GRADER_H
#define TOOLS_GRADER_GRADER_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/output/report_parts.h"

// One scenario: its class, the bench words of the card and its faults, and
// the program's words.
struct GraderScenario {
    std::string klass;
    std::vector<std::string> machine;  // --card ..., --ram SEG
    std::vector<std::string> faults;   // "--fault", "2:float", "--card-fault", "ce-short:0:1", ...
    std::vector<std::string> program;  // "/R:1"
};

// The bench words of a scenario, or of its machine with other faults.
std::vector<std::string> grader_words(const GraderScenario& s);
std::vector<std::string> grader_words_with(const GraderScenario& s,
                                           const std::vector<std::string>& faults);
// The scenario as a ./run command line.
std::string grader_command(const GraderScenario& s);

// A whole run of the native program with every bus cycle seen: its exit
// code, its standard output, a digest of every read cycle in order (the
// port or address and the byte read), how many reads that was, and how
// many page-register writes the run made. A run measured against another
// stops where its reads first differ from that one's (`differs`).
struct GraderRun {
    bool ok;            // false: the bench refused the words or a device failed
    std::string error;  // why not
    int exit_code;
    std::string output;
    uint64_t digest[2];
    uint64_t reads;
    uint64_t page_writes;
    std::vector<uint64_t> checkpoints;  // the digest every 65536 reads
    bool differs;                       // stopped: its reads differ from those measured against
    std::vector<uint8_t> pages;         // the page each page-register write selected, in order
};

GraderRun grader_run(const std::vector<std::string>& words, const GraderRun* against = nullptr);
bool grader_same_reads(const GraderRun& a, const GraderRun& b);
// The test run (1, 2, ...) each page-register write of `pages` belongs to,
// 0 before the first.
std::vector<int> grader_page_runs(const std::vector<uint8_t>& pages);

// The class names in the order the tallies print them.
extern const char* const GRADER_CLASSES[];
extern const int GRADER_CLASS_COUNT;

// The scenario `index` of the sample of `seed`: its class and faults drawn
// from the bench's fault tables.
GraderScenario grader_scenario(uint64_t seed, uint64_t index);

// What the bench injected, as the parts a right report names: one entry
// per fault with the parts it must name (part, kind, scope as the report's
// parts are read), and whether it comes and goes within the run.
struct GraderTruth {
    std::string word;                   // the fault word
    std::vector<BenchNamedPart> parts;  // the parts; kind "*" takes any kind
    bool windowed;                      // @pages=N-M
    bool delayed;                       // @pages=N
    uint32_t at_pages, until_pages;     // N and M
};

// False with `error` when a fault kind of the words has no parts here yet.
bool grader_truth(const GraderScenario& s, std::vector<GraderTruth>& truth, std::string& error);

// The fault word sets that inject what `parts` name (the first `findings`
// findings' parts, alternatives left out): every reading of parts whose
// words leave a choice ("stuck or open": open or high), at most `limit`
// sets; none when a part cannot be injected (a vague part, a cell, a part
// named intermittent where `window` is empty). A part named intermittent
// is injected with `window` ("@pages=N-M", an injected fault's): the report
// gives pages of a bank, the bench counts page-register writes.
std::vector<std::vector<std::string>> grader_replays(const std::vector<BenchNamedPart>& parts,
                                                     int findings, size_t limit,
                                                     const std::string& window = "");

enum GraderVerdict { GRADE_RIGHT, GRADE_MISLEADING, GRADE_PASSED, GRADE_REFUSED };

// Which way a grade came about.
enum GraderHow {
    HOW_NAMED,           // right: the first findings name the injected parts
    HOW_SAME_READS,      // right: they name a set that reads the same on every cycle
    HOW_UNSEEN,          // right: a pass, and the fault never showed in a read
    HOW_WRONG_PART,      // misleading: the first findings name other parts
    HOW_WRONG_KIND,      // misleading: an injected part (or its chip), of the wrong kind
    HOW_AS_ALTERNATIVE,  // misleading: other parts first, the injected one after ", or"
    HOW_ONE_OF_TWO,      // misleading: one of two faults named right, not the other
    HOW_MORE_FAULTS,     // misleading: more faults than were injected read the same
    HOW_OTHER,           // passed or refused
};
enum { GRADER_HOWS = HOW_OTHER + 1 };

struct GraderGrade {
    GraderVerdict verdict;
    GraderHow how;
    std::string why;  // "names the injected parts first", "wrong part: names ...", ...
};

// Grades the report of `run` (the scenario's run, or one with a planted
// report in its output), making the runs it needs: the same machine
// without faults after a pass, with the named parts injected instead.
GraderGrade grader_grade(const GraderScenario& s, const GraderRun& run);

#endif
