// Benchmark of what the picture costs: bus cycles and host time of one
// progress update and of the start-up picture, and the share of graphics
// in a whole default run on the bench. Prints a small table; the numbers
// are measured in this one run, nothing is compared with a fixed time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/cli/options.h"
#include "bench/machine/bus_speed.h"
#include "bench/machine/machine.h"
#include "card/card.h"
#include "memtest/test_state.h"
#include "simpc/bus.h"
#include "view/progress.h"

namespace {

typedef std::chrono::steady_clock Clock;

// The VGA's cycles: its ports 3C0h-3DAh and the 64 KB graphics window.
struct Cycles {
    uint64_t port_writes = 0, port_reads = 0, vram_reads = 0, vram_writes = 0, all = 0;
    uint64_t vga() const { return port_writes + port_reads + vram_reads + vram_writes; }
};

Cycles count_now() {
    Cycles c;
    for (int p = 0x3C0; p <= 0x3DA; p++) {
        c.port_writes += simbus.port_writes[p];
        c.port_reads += simbus.port_reads[p];
    }
    for (uint32_t b = 0xA0000 >> SIM_BLOCK_SHIFT; b <= 0xAFFFF >> SIM_BLOCK_SHIFT; b++) {
        c.vram_reads += simbus_block_reads(b);
        c.vram_writes += simbus_block_writes(b);
    }
    c.all = simbus.cycles;
    return c;
}

Cycles minus(const Cycles& a, const Cycles& b) {
    Cycles d;
    d.port_writes = a.port_writes - b.port_writes;
    d.port_reads = a.port_reads - b.port_reads;
    d.vram_reads = a.vram_reads - b.vram_reads;
    d.vram_writes = a.vram_writes - b.vram_writes;
    d.all = a.all - b.all;
    return d;
}

double us_since(Clock::time_point t) {
    return std::chrono::duration<double, std::micro>(Clock::now() - t).count();
}

// The shortest average time of `f` over a few blocks of calls: the host is
// shared, and the fastest block is the one least disturbed.
template <class F>
double best_us(int blocks, int per_block, F f) {
    double best = 1e30;
    for (int b = 0; b < blocks; b++) {
        Clock::time_point t = Clock::now();
        for (int i = 0; i < per_block; i++) f();
        double us = us_since(t) / per_block;
        if (us < best) best = us;
    }
    return best;
}

BenchOptions default_machine(std::vector<std::string> program_args) {
    BenchOptions options;
    std::string error;
    char name[] = "gfx-bench";
    char* argv[] = {name, nullptr};
    bench_parse_options(1, argv, options, error);
    options.program_args = program_args;
    bench_machine_setup(options);
    return options;
}

void row(const char* what, const Cycles& c, double us) {
    printf("%-28s %9llu %9llu %9llu %9llu", what, (unsigned long long)c.port_writes,
           (unsigned long long)c.vram_reads, (unsigned long long)c.vram_writes,
           (unsigned long long)c.vga());
    if (us >= 0)
        printf(" %11.1f\n", us);
    else
        printf(" %11s\n", "-");
}

}  // namespace

int main(int argc, char** argv) {
    int repeats = argc > 1 ? atoi(argv[1]) : 200;
    if (repeats < 1) repeats = 1;

    // The start-up picture, on a found card, as the program draws it.
    default_machine({});
    card_info = CardInfo{0x268, 0xD000, 0x11, 0x08, 0x0F, 0x01, 0x02};
    for (int b = 0; b < 8; b++) chip_state[b] = b < 4 ? CHIP_INSTALLED : CHIP_EMPTY;
    opt_runs = DEFAULT_RUNS;
    Cycles before = count_now();
    app_start_screen();
    Cycles startup = minus(count_now(), before);
    double startup_us = best_us(5, repeats / 5 + 1, app_start_screen);

    // One progress update, half way through a pattern and the test.
    steps_total = 3840;
    steps_done = 1920;
    auto show = [] { view_show_progress(2, 3, 1, "0x55", PHASE_READ, 50); };
    before = count_now();
    show();
    Cycles update = minus(count_now(), before);
    double update_us = best_us(5, repeats / 5 + 1, show);
    // Its two biggest parts.
    before = count_now();
    view_clear_progress();
    Cycles clear = minus(count_now(), before);
    before = count_now();
    view_progress_bar(96, 420, 402, 50, 10);
    Cycles bar = minus(count_now(), before);

    // A whole default run: every cycle it makes, and those of the VGA; the
    // fastest of three runs for the time.
    Cycles run;
    double run_us = 1e30;
    int code = 0;
    for (int i = 0; i < 3; i++) {
        BenchOptions options = default_machine({});
        Cycles start = count_now();
        Clock::time_point t = Clock::now();
        code = bench_run_native(options);
        double us = us_since(t);
        if (us < run_us) run_us = us;
        run = minus(count_now(), start);
    }
    long updates = steps_total / 4;

    printf("graphics cost (host times: best of 5 blocks of %d calls, best of 3 runs)\n\n",
           repeats / 5 + 1);
    printf("%-28s %9s %9s %9s %9s %11s\n", "", "port wr", "vram rd", "vram wr", "cycles",
           "host us");
    row("one progress update", update, update_us);
    row("  of it: the panel clear", clear, -1);
    row("  of it: one bar", bar, -1);
    row("start-up picture", startup, startup_us);
    row("whole default run, VGA", run, -1);
    printf("\nwhole default run (exit %d): %llu bus cycles, %.1f ms on the host\n", code,
           (unsigned long long)run.all, run_us / 1000);
    double share = 100.0 * (double)run.vga() / (double)run.all;
    printf("VGA share of the run's bus cycles: %.2f %%\n", share);
    double gfx_us = startup_us + (double)updates * update_us;
    printf(
        "host time of the start-up picture and %ld progress updates: %.1f ms = %.2f %% "
        "of the run\n",
        updates, gfx_us / 1000, 100.0 * gfx_us / run_us);
    double isa_us = BENCH_ISA_FRAME_BYTE_NS / 1000.0;
    printf(
        "at one 8-bit ISA cycle (%.2f us) per bus cycle: a progress update %.1f ms, the\n"
        "start-up picture %.1f ms, the run %.1f s of which graphics %.2f s\n",
        isa_us, update.vga() * isa_us / 1000, startup.vga() * isa_us / 1000, run.all * isa_us / 1e6,
        run.vga() * isa_us / 1e6);
    printf("goal: graphics under 10 %% of the run: %s\n", share < 10.0 ? "met" : "NOT met");
    return 0;
}
