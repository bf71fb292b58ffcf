// Pacing of the page frame: at ISA speed every frame byte costs the time an
// 8-bit ISA bus cycle takes, so a user can watch the test run.
#ifndef BENCH_BUS_SPEED_H
#define BENCH_BUS_SPEED_H

#include "bench/cli/options.h"

// About what one 8-bit ISA memory cycle with its wait states takes.
enum { BENCH_ISA_FRAME_BYTE_NS = 720 };

// Paces the card's frame for BENCH_BUS_ISA, takes the brake off for
// BENCH_BUS_MAX (the card must be attached).
void bench_bus_speed_apply(BenchBusSpeed speed);

// The speed last applied (BENCH_BUS_MAX before any).
BenchBusSpeed bench_bus_speed_current();

#endif
