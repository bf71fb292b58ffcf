// Runs a DOS program (a .COM or an MZ executable) instruction by instruction on the simulated PC,
// through a CPU emulator: its ports, the upper memory and int 10h/21h all
// reach the same devices as the native build.
#ifndef BENCH_DOS_RUNNER_H
#define BENCH_DOS_RUNNER_H

#include <cstdint>

#include "bench/cli/options.h"
#include "bench/cli/program_file.h"
#include "bench/dos/dos_stats.h"
#include "simpc/sim_error.h"

// A run past the time or instruction limit: cut short by the bench, not an
// error of the bench.
struct DosLimit : SimError {
    explicit DosLimit(const std::string& what) : SimError(what) {}
};

// Loads options.dos_file as DOS loads a .COM or an MZ executable, with the
// program words as its command tail, runs it to its exit and returns the exit code. Anything the
// bench cannot serve or a CPU fault is a SimError naming it and CS:IP, a
// run past the limits a DosLimit; the window closed or a signal is a
// SimStop. Needs bench_machine_setup first.
int bench_run_dos(const BenchOptions& options);

#endif
