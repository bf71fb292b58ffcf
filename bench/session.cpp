// A bench run: decides window or headless, wires the bench's hooks into the
// simulated PC (key polls, key waits, page writes, frame pacing), runs the
// program and collects the outcome.
#include "bench/session.h"

#include <limits.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/activity.h"
#include "bench/bus_speed.h"
#include "bench/machine.h"
#include "bench/shots.h"
#include "bench/window.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"

namespace {

bool display_available() {
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// A path as short as it can be said from the current directory.
std::string shown_path(const std::string& path) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string prefix = std::string(cwd) + "/";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

bool open_window() {
    std::string error;
    if (bench_window_open(error)) return true;
    fprintf(stderr, "bench: no window (%s); running headless\n", error.c_str());
    return false;
}

void wire_hooks(bool windowed) {
    if (bench_shots_want_pages()) simcard.on_page_write = bench_shots_at_pages;
    simcon.on_poll = [windowed] {
        bench_activity_tick();
        if (windowed) bench_window_pump();
    };
    simcon.on_wait = [windowed] {
        bench_shots_at_wait();
        bench_activity_stop();
        if (!windowed) return;
        fprintf(stderr, "bench: press a key in the window to end the result screen\n");
        bench_window_wait_key();
    };
}

}  // namespace

std::string bench_default_screenshot_path() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "screen.png";
    std::string dir(exe, (size_t)n);
    size_t slash = dir.rfind('/');
    return shown_path(dir.substr(0, slash == std::string::npos ? 0 : slash + 1) + "screen.png");
}

BenchOutcome bench_session_run(const BenchOptions& options) {
    typedef std::chrono::steady_clock Clock;
    Clock::time_point start = Clock::now();
    BenchOutcome out = {0, "", 0.0, ""};
    std::vector<BenchShot> shots = options.screenshots;
    bench_shots_setup({});
    try {
        bench_machine_setup(options);
        bool windowed = !options.headless && display_available() && open_window();
        if (!windowed && shots.empty() && !options.no_screenshot)
            shots.push_back(BenchShot{bench_default_screenshot_path(), false, 0});
        bench_shots_setup(shots);
        BenchBusSpeed speed = options.bus_speed;
        if (speed == BENCH_BUS_DEFAULT) speed = windowed ? BENCH_BUS_ISA : BENCH_BUS_MAX;
        bench_bus_speed_apply(speed);
        wire_hooks(windowed);
        bench_activity_start();
        out.exit_status = bench_run_native(options);
    } catch (const SimStop& stop) {
        out.exit_status = stop.exit_status;
        out.ended = "window closed before the end";
    } catch (const SimError& e) {
        bench_activity_clear();
        fflush(stdout);
        fprintf(stderr, "bench error: %s\n", e.what());
        out.exit_status = BENCH_EXIT_SOFTWARE;
        out.ended = "bench error";
    }
    bench_activity_stop();
    bench_shots_finish();
    bench_window_close();
    simcon.on_poll = nullptr;
    simcon.on_wait = nullptr;
    out.shots = bench_shots_summary();
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return out;
}
