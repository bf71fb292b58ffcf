// SIGINT, SIGTERM and SIGHUP during a run: the first ends the run at the program's
// next key poll (or within 0.1 s in a DOS run), reported as such; another
// one more than a second later ends the bench at once. At the wait for the
// key that ends the result screen, the first ends the wait instead, and the
// run keeps the program's code and report.
#ifndef BENCH_SIGNALS_H
#define BENCH_SIGNALS_H

// Installs the handlers and forgets any signal of an earlier run. SIGXFSZ
// is ignored for good: a write past the file size limit is then an
// ordinary write error of that file.
void bench_signals_install();
// The signal that asked the run to end, 0 while none has (or when the one
// that came was taken by the result screen's wait).
int bench_signal_pending();
// Takes the pending signal as the end of the result screen's wait: the run
// goes on to the program's end. The signal, 0 when none was pending or the
// DOS watchdog had already stopped the CPU for it.
int bench_signal_take_at_wait();
// For the DOS watchdog: true when it may stop the CPU for the pending
// signal, false when the result screen's wait has taken it.
bool bench_signal_claim_for_stop();
// The signal that ended the result screen's wait, 0 when none did.
int bench_signal_taken_at_wait();
// Throws SimStop with 130 (SIGINT), 143 (SIGTERM) or 129 (SIGHUP) when a
// signal came.
void bench_signals_check();
// "SIGINT", "SIGTERM" or "SIGHUP".
const char* bench_signal_name(int sig);

#endif
