// The time limit of a run (--max-seconds; a --dos run has one by default):
// past it the test is cut short, and the wait for the key that ends the
// result screen ends as a key would. Read by the DOS runner's watchdog
// thread as well as by the run.
#ifndef BENCH_TIME_LIMIT_H
#define BENCH_TIME_LIMIT_H

// Starts the clock: `seconds` from now, 0 for no limit.
void bench_time_limit_start(double seconds);
// The limit in seconds, 0 for none.
double bench_time_limit_seconds();
// True once the limit has passed.
bool bench_time_limit_passed();
// The program waits for the result screen's key in the window (true) or
// no longer (false): while it waits, the limit and a signal end the wait,
// not the run (the DOS watchdog leaves both to the wait).
void bench_time_limit_set_waiting(bool waiting);
bool bench_time_limit_waiting();
// The wait was ended by the limit: the run that goes on after it gets the
// whole limit again, so that the program can end by itself.
void bench_time_limit_renew();

#endif
