// The run's deadline, shared between the run and the DOS watchdog thread.
#include "bench/machine/time_limit.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace {

typedef std::chrono::steady_clock Clock;

std::atomic<int64_t> deadline_ns;  // on the steady clock; 0: no limit
std::atomic<bool> waiting;
double limit_seconds;

int64_t now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch())
        .count();
}

}  // namespace

void bench_time_limit_start(double seconds) {
    limit_seconds = seconds;
    waiting = false;
    bench_time_limit_renew();
}

double bench_time_limit_seconds() { return limit_seconds; }

bool bench_time_limit_passed() {
    int64_t deadline = deadline_ns;
    return deadline != 0 && now_ns() >= deadline;
}

void bench_time_limit_set_waiting(bool w) { waiting = w; }

bool bench_time_limit_waiting() { return waiting; }

void bench_time_limit_renew() {
    deadline_ns = limit_seconds > 0 ? now_ns() + (int64_t)(limit_seconds * 1e9) : 0;
}
