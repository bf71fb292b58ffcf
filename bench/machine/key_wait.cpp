// The end of a key wait by a signal or the time limit.
#include "bench/machine/key_wait.h"

#include <cstdio>

#include "bench/machine/activity.h"
#include "bench/machine/signals.h"
#include "bench/machine/time_limit.h"

namespace {

std::string ended_by;

}  // namespace

void bench_key_wait_reset() { ended_by.clear(); }

bool bench_key_wait_over() {
    char text[96] = "";
    if (int sig = bench_signal_pending()) {
        // A signal the DOS watchdog has stopped the CPU for ends the run.
        if (!bench_signal_take_at_wait()) bench_signals_check();
        snprintf(text, sizeof text, "%s ended the wait for a key", bench_signal_name(sig));
    } else if (bench_time_limit_passed()) {
        snprintf(text, sizeof text, "the time limit of %.0f s ended the wait for a key",
                 bench_time_limit_seconds());
    }
    if (!*text) return false;
    if (bench_time_limit_passed()) bench_time_limit_renew();
    if (!ended_by.empty()) ended_by += "; ";
    ended_by += text;
    bench_activity_clear();
    fprintf(stderr, "bench: %s; the run goes on to the program's end\n", text);
    return true;
}

const std::string& bench_key_wait_ended_by() { return ended_by; }
