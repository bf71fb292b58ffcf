// The signal handlers only note the signal; the run looks at the note where
// it can stop cleanly, so that the summary and the outputs are still made.
#include "bench/run/signals.h"

#include <time.h>

#include <csignal>

#include "bench/cli/options.h"
#include "simpc/sim_error.h"

namespace {

volatile std::sig_atomic_t pending;
time_t first_at;
// The signal the result screen's wait took as its end: the run is no
// longer asked to end by it.
int taken_at_wait;

// timeout(1) signals the bench and then its whole process group, so one
// request may arrive twice: a repeat within a second is the same request.
const time_t REPEAT_WITHIN_S = 1;

time_t now_s() {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);  // safe in a signal handler
    return t.tv_sec;
}

void on_signal(int sig) {
    if (!pending) {
        pending = sig;
        first_at = now_s();
        return;
    }
    if (now_s() - first_at <= REPEAT_WITHIN_S) return;
    // The run did not stop at the first: end the way the signal ends.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

}  // namespace

void bench_signals_install() {
    pending = 0;
    taken_at_wait = 0;
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // A closed terminal: the run still ends with its summary and outputs.
    std::signal(SIGHUP, on_signal);
}

int bench_signal_pending() { return taken_at_wait ? 0 : pending; }

int bench_signal_take_at_wait() {
    int sig = bench_signal_pending();
    if (sig) taken_at_wait = sig;
    return sig;
}

int bench_signal_taken_at_wait() { return taken_at_wait; }

const char* bench_signal_name(int sig) {
    return sig == SIGINT    ? "SIGINT"
           : sig == SIGTERM ? "SIGTERM"
           : sig == SIGHUP  ? "SIGHUP"
                            : "a signal";
}

void bench_signals_check() {
    if (taken_at_wait) return;
    if (pending == SIGINT) throw SimStop{BENCH_EXIT_INTERRUPTED, "interrupted by SIGINT"};
    if (pending == SIGTERM) throw SimStop{BENCH_EXIT_TERMINATED, "terminated by SIGTERM"};
    if (pending == SIGHUP) throw SimStop{BENCH_EXIT_HUNG_UP, "hung up by SIGHUP"};
}
