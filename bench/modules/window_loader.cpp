// The bench executable's side of the window: the window and the graphics
// library are loaded when a window is to open. Before that, and when it
// cannot be loaded, there is no window.
#include "bench/modules/load.h"
#include "bench/window/window.h"

namespace {

const BenchWindowModule* window;

}  // namespace

bool bench_window_open(std::string& error) {
    if (!window)
        window = (const BenchWindowModule*)bench_module_load("banktest-window.so",
                                                             "banktest_window_module", error);
    return window && window->open(error);
}

void bench_window_pump() {
    if (window) window->pump();
}

void bench_window_wait_key() {
    if (window) window->wait_key();
}

void bench_window_close() {
    if (window) window->close();
}
