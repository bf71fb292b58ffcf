// What a run leaves for its outputs (the summary, the results file, the
// error map): how it ended and what the simulated devices counted. Data
// only: the run fills it, the outputs read it.
#ifndef BENCH_RUN_RECORD_H
#define BENCH_RUN_RECORD_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/options.h"

// What the simulated devices counted over the run.
struct BenchCounts {
    uint64_t bus_cycles;       // every cycle of any kind
    uint64_t port_cycles;      // port reads and writes
    uint64_t card_port_reads;  // of them, the card's eight ports (0 without a card)
    uint64_t card_port_writes;
    uint64_t frame_reads;  // page-frame cycles (0 without a frame)
    uint64_t frame_writes;
    uint64_t video_reads;  // VGA memory cycles at A0000h-BFFFFh
    uint64_t video_writes;
    uint64_t page_writes;  // writes of the card's page register
    bool exact;            // false when some frame reads were no bus cycles (a --dos run
                           // with --uncounted-frame-reads): the counts are lower then
};

struct BenchOutcome {
    int exit_status;      // what the bench exits with: the program's code or a BENCH_EXIT_*
    int program_status;   // the program's own exit code, -1 when it did not end by itself
    std::string outcome;  // the summary's name of how it ended, e.g. "PASS", "bench error"
    std::string detail;   // more on a bench error or a stop, "" when none
    double seconds;
    std::string started;  // when the run started, UTC in ISO 8601 ("2027-01-02T04:55:23Z")
    bool windowed;
    BenchBusSpeed bus_speed;                    // the speed the run started with
    std::string shots;                          // where the screenshots went, "" when none
    std::vector<std::string> keys_not_pressed;  // the --keys words that never came
    // The --fault and --card-fault words whose @pages=N never came.
    std::vector<std::string> faults_never_active;
    // What ended a wait for a key other than a key (a signal, the time
    // limit), "" when nothing did.
    std::string wait_ended_by;
    // The outputs that could not be written ("standard output", "screenshot
    // PATH", "results file PATH", "error map PATH").
    std::vector<std::string> not_written;
    std::string output;  // the program's standard output
    // The errors of every bank in the program's report, -1 without one: the
    // true total, which the FAIL box caps at 32000.
    int64_t total_errors;
    BenchCounts counts;
};

#endif
