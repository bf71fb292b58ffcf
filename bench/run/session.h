// One bench run as a user sees it: the machine, the window or a headless
// run, the bus speed, the screenshots, the results file, and how the run
// ended.
#ifndef BENCH_SESSION_H
#define BENCH_SESSION_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/options.h"
#include "bench/output/run_record.h"

// Builds the machine and runs the program on it; never throws. Prints a
// refused output path on stderr (exit status 64) before the program runs.
BenchOutcome bench_session_run(const BenchOptions& options);

// A run with outputs that were not written is a bench error (exit 70)
// whose detail names each of them and how the run had ended.
void bench_session_mark_not_written(BenchOutcome& out);

#endif
