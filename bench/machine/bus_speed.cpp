// ISA pacing: the frame's cycles and the program's waits add up bus time;
// every few thousand cycles, and at each wait, the bench sleeps until the
// host clock has caught up with it.
#include "bench/machine/bus_speed.h"

#include <chrono>
#include <thread>

#include "simpc/card.h"
#include "simpc/clock.h"

namespace {

typedef std::chrono::steady_clock Clock;

// Checking the clock on every cycle would cost more than the cycle itself.
const int CYCLES_PER_CHECK = 2048;
// Behind by more than this (a pause, a slow host), the bench does not race
// to catch up: the pace starts again from now.
const std::chrono::nanoseconds MAX_LAG = std::chrono::milliseconds(50);
const std::chrono::nanoseconds MIN_SLEEP = std::chrono::milliseconds(1);

struct Pace {
    int cycles;
    Clock::time_point bus_time;  // where the bus would be by now at ISA speed
};

Pace pace;
BenchBusSpeed current = BENCH_BUS_MAX;

void pace_frame_cycle() {
    if (++pace.cycles < CYCLES_PER_CHECK) return;
    pace.cycles = 0;
    pace.bus_time += std::chrono::nanoseconds((int64_t)CYCLES_PER_CHECK * BENCH_ISA_FRAME_BYTE_NS);
    Clock::time_point now = Clock::now();
    if (pace.bus_time - now >= MIN_SLEEP)
        std::this_thread::sleep_until(pace.bus_time);
    else if (now - pace.bus_time > MAX_LAG)
        pace.bus_time = now;
}

// A wait of the program takes its time too, so that a watched pause lasts
// as long as on the card's own bus.
void pace_idle(uint64_t ns) {
    pace.bus_time += std::chrono::nanoseconds((int64_t)ns);
    Clock::time_point now = Clock::now();
    if (pace.bus_time > now)
        std::this_thread::sleep_until(pace.bus_time);
    else
        pace.bus_time = now;
}

}  // namespace

void bench_bus_speed_apply(BenchBusSpeed speed) {
    pace = Pace{0, Clock::now()};
    current = speed == BENCH_BUS_ISA ? BENCH_BUS_ISA : BENCH_BUS_MAX;
    simcard_set_frame_cycle_hook(speed == BENCH_BUS_ISA ? pace_frame_cycle : nullptr);
    simclock.on_idle = speed == BENCH_BUS_ISA ? pace_idle : nullptr;
}

BenchBusSpeed bench_bus_speed_current() { return current; }
