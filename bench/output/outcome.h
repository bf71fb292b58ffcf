// What a run's exit code means, in the words of the summary line: the
// program's codes are told apart by what it printed (exit 1 is both "no
// card" and "errors found", exit 0 both a pass and the usage text).
#ifndef BENCH_OUTCOME_H
#define BENCH_OUTCOME_H

#include <string>

// The outcome of a program that ended by itself with `code`, having
// written `output` to standard output: "PASS", "usage", "no card", "errors
// found", "legacy firmware", "no page frame", "aborted", "needs a 386",
// "not enough memory", or "unknown".
const char* bench_outcome_name(int code, const std::string& output);

// The outcome of a --dos program other than BANKTEST, whatever its code:
// the names above are BANKTEST's and say nothing about another program.
extern const char BENCH_OUTCOME_DOS_PROGRAM[];

#endif
