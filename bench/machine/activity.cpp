// The spinner: one line on stderr rewritten in place.
#include "bench/machine/activity.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "simpc/card.h"

namespace {

// Keeps one spinner line on stderr, redrawn from the caller's own ticks rather than by a thread;
// start sets the state that tick, clear and stop share.
typedef std::chrono::steady_clock Clock;

const double SHOW_AFTER_S = 1.0;
const double REDRAW_EVERY_S = 0.1;

bool enabled;
bool shown;
Clock::time_point started;
Clock::time_point last_drawn;
int frame;

}  // namespace

void bench_activity_start() {
    enabled = isatty(STDERR_FILENO) == 1;
    shown = false;
    started = last_drawn = Clock::now();
    frame = 0;
}

void bench_activity_tick() {
    if (!enabled) return;
    Clock::time_point now = Clock::now();
    double elapsed = std::chrono::duration<double>(now - started).count();
    if (elapsed < SHOW_AFTER_S ||
        std::chrono::duration<double>(now - last_drawn).count() < REDRAW_EVERY_S)
        return;
    last_drawn = now;
    static const char SPIN[] = "|/-\\";
    // The mask steps through the four characters, so frame 5 shows the slash; the closing escape
    // wipes what a longer earlier line left.
    fprintf(stderr, "\r%c bench: running, %.1f s, %llu page writes\033[K", SPIN[frame++ & 3],
            elapsed, (unsigned long long)simcard.page_writes);
    fflush(stderr);
    shown = true;
}

void bench_activity_clear() {
    // Only a drawn line is erased, so a redirected stderr gets no escape codes.
    if (!shown) return;
    fputs("\r\033[K", stderr);
    fflush(stderr);
    shown = false;
}

void bench_activity_stop() {
    bench_activity_clear();
    // Later ticks do nothing until the next start.
    enabled = false;
}
