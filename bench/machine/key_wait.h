// What ends a wait for a key, besides a key: at the result screen a signal
// or the time limit ends the wait as a closed window does, and the run goes
// on to the program's own end, code and report.
#ifndef BENCH_KEY_WAIT_H
#define BENCH_KEY_WAIT_H

#include <string>

// Forgets what ended an earlier run's wait.
void bench_key_wait_reset();
// True when the wait should end now: a signal came (which the run then no
// longer ends at) or the time limit passed (which is then renewed for the
// rest of the run). Says so on stderr.
bool bench_key_wait_over();
// What ended a wait, for the summary and the results file; "" when
// nothing but keys did.
const std::string& bench_key_wait_ended_by();

#endif
