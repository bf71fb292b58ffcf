// The bench executable's side of the .COM runner: the runner and the CPU
// emulator library are loaded at the first --dos run.
#include "bench/dos/dos_runner.h"
#include "bench/modules/load.h"

namespace {

const BenchDosModule* runner;

}  // namespace

int bench_run_dos(const BenchOptions& options) {
    std::string error;
    if (!runner)
        runner = (const BenchDosModule*)bench_module_load("banktest-dos.so", "banktest_dos_module",
                                                          error);
    if (!runner) throw SimError("cannot load the .COM runner: " + error);
    return runner->run(options);
}

const DosRunStats& bench_dos_loaded_stats() {
    static const DosRunStats none = {};
    return runner ? *runner->stats : none;
}
