// SIGINT, SIGTERM and SIGHUP during a run: the first ends the run at the program's
// next key poll (or within 0.1 s in a DOS run), reported as such; another
// one more than a second later ends the bench at once.
#ifndef BENCH_SIGNALS_H
#define BENCH_SIGNALS_H

// Installs the handlers and forgets any signal of an earlier run.
void bench_signals_install();
// The signal that asked the run to end, 0 while none has.
int bench_signal_pending();
// Throws SimStop with 130 (SIGINT), 143 (SIGTERM) or 129 (SIGHUP) when a
// signal came.
void bench_signals_check();

#endif
