// The entry of the window's module (banktest-window.so).
#include "bench/modules/load.h"
#include "bench/window/window.h"

extern "C" const void* banktest_window_module() {
    static const BenchWindowModule module = {bench_window_open, bench_window_pump,
                                             bench_window_wait_key, bench_window_close};
    return &module;
}
