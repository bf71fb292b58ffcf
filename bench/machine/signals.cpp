// The signal handlers only note the signal; the run looks at the note where
// it can stop cleanly, so that the summary and the outputs are still made.
#include "bench/machine/signals.h"

#include <time.h>

#include <atomic>
#include <csignal>

#include "bench/cli/options.h"
#include "simpc/sim_error.h"

namespace {

volatile std::sig_atomic_t pending;
time_t first_at;
// What became of the pending signal: nothing yet, the DOS watchdog stopped
// the CPU for it (the run ends by it), or the result screen's wait took it
// as its end (the run is no longer asked to end by it). The watchdog's
// thread and the run's race for it.
enum { SIGNAL_OPEN, SIGNAL_STOPPING, SIGNAL_TAKEN };
std::atomic<int> fate;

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
    fate = SIGNAL_OPEN;
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // A closed terminal: the run still ends with its summary and outputs.
    std::signal(SIGHUP, on_signal);
}

int bench_signal_pending() { return fate == SIGNAL_TAKEN ? 0 : pending; }

bool bench_signal_claim_for_stop() {
    int open = SIGNAL_OPEN;
    return fate.compare_exchange_strong(open, SIGNAL_STOPPING) || open == SIGNAL_STOPPING;
}

int bench_signal_take_at_wait() {
    int sig = bench_signal_pending();
    int open = SIGNAL_OPEN;
    if (!sig || !fate.compare_exchange_strong(open, SIGNAL_TAKEN)) return 0;
    return sig;
}

int bench_signal_taken_at_wait() { return fate == SIGNAL_TAKEN ? pending : 0; }

const char* bench_signal_name(int sig) {
    return sig == SIGINT    ? "SIGINT"
           : sig == SIGTERM ? "SIGTERM"
           : sig == SIGHUP  ? "SIGHUP"
                            : "a signal";
}

void bench_signals_check() {
    if (fate == SIGNAL_TAKEN) return;
    if (pending == SIGINT) throw SimStop{BENCH_EXIT_INTERRUPTED, "interrupted by SIGINT"};
    if (pending == SIGTERM) throw SimStop{BENCH_EXIT_TERMINATED, "terminated by SIGTERM"};
    if (pending == SIGHUP) throw SimStop{BENCH_EXIT_HUNG_UP, "hung up by SIGHUP"};
}
