// A sign of life on stderr for long runs: when stderr is a terminal and the
// run has taken more than a second, a spinner with the time and page count.
#ifndef BENCH_ACTIVITY_H
#define BENCH_ACTIVITY_H

// Starts the clock; the spinner shows only when stderr is a terminal.
void bench_activity_start();
// Called often (every key poll); redraws at most ten times a second.
void bench_activity_tick();
// Erases the spinner line, so that other text on stderr starts clean.
void bench_activity_clear();
// Erases the spinner for good.
void bench_activity_stop();

#endif
