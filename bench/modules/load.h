// The bench's parts that need large shared libraries, loaded when a run
// needs them: the .COM runner with the CPU emulator for --dos runs, the
// window with the graphics library when a window opens. A run that needs
// neither loads neither, and starts in half the time.
#ifndef BENCH_MODULES_LOAD_H
#define BENCH_MODULES_LOAD_H

#include <string>

#include "bench/cli/options.h"
#include "bench/dos/dos_runner.h"

// What the runner's module offers, from its entry banktest_dos_module().
struct BenchDosModule {
    int (*run)(const BenchOptions& options);
    const DosRunStats* stats;
};

// What the window's module offers, from its entry banktest_window_module().
struct BenchWindowModule {
    bool (*open)(std::string& error);
    void (*pump)();
    void (*wait_key)();
    void (*close)();
};

// In the bench executable, which has no dos_stats of its own: the
// runner's counts of the last --dos run (zero before one).
const DosRunStats& bench_dos_loaded_stats();

// Loads the module `file` from beside the bench's executable and
// returns what its extern "C" function `entry` returns; null with the
// reason in `error` when it cannot be loaded.
const void* bench_module_load(const char* file, const char* entry, std::string& error);

#endif
