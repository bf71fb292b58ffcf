// One bench run as a user sees it: the machine, the window or a headless
// run, the bus speed, the screenshots, and how the run ended.
#ifndef BENCH_SESSION_H
#define BENCH_SESSION_H

#include <string>

#include "bench/options.h"

struct BenchOutcome {
    int exit_status;    // the program's exit code, or a BENCH_EXIT_* status
    std::string ended;  // how the run ended when the program did not return
    double seconds;
    std::string shots;  // where the screenshots went, "" when none
};

// Builds the machine and runs the program on it; never throws.
BenchOutcome bench_session_run(const BenchOptions& options);

// Where a headless run saves its picture: screen.png beside the bench.
std::string bench_default_screenshot_path();

#endif
