// The results file of --results: one JSON object per run with the bench's
// inputs, how the run ended, what each bank showed and what the simulated
// devices counted (the format is described in docs/results.md).
#ifndef BENCH_RESULTS_H
#define BENCH_RESULTS_H

#include <string>

#include "bench/cli/options.h"
#include "bench/output/run_record.h"

// The version of the format; raised whenever a field changes meaning or
// goes away (new fields may appear without it).
enum { BENCH_RESULTS_VERSION = 1 };

// The JSON text of one run, ending in a line end.
std::string bench_results_json(const BenchOptions& options, const BenchOutcome& outcome);

// Writes it to `path` safely; false with the reason in `error`.
bool bench_results_write(const std::string& path, const BenchOptions& options,
                         const BenchOutcome& outcome, std::string& error);

#endif
