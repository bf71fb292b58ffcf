// Every exit code a run can end with, in one table: the program's, the DOS
// build's start-up refusals, the bench's own and the build scripts'. The
// summary's outcome words, the exit status list of --help and the README's
// table of exit codes (tools/fault-kinds writes it) are made from it.
#ifndef BENCH_EXIT_CODES_H
#define BENCH_EXIT_CODES_H

#include <cstddef>
#include <string>

// Bench exit statuses, none of which a program code uses (the program's own
// are 0-4, and BANKTEST.EXE's start-up refusals 5 and 6): a bad bench
// option, a build or set-up failure of ./run or ./test, a bench error (an
// output that cannot be written included), a run cut short by the bench's
// time or instruction limit, SIGHUP, the window closed or SIGINT, SIGTERM.
enum {
    BENCH_EXIT_USAGE = 64,
    BENCH_EXIT_SETUP = 69,
    BENCH_EXIT_SOFTWARE = 70,
    BENCH_EXIT_LIMIT = 75,
    BENCH_EXIT_HUNG_UP = 129,
    BENCH_EXIT_CLOSED = 130,
    BENCH_EXIT_INTERRUPTED = 130,
    BENCH_EXIT_TERMINATED = 143
};

// Who ends a run with a code.
enum BenchExitSource {
    EXIT_BY_PROGRAM,    // the program, on either build
    EXIT_BY_DOS_START,  // BANKTEST.EXE's start-up
    EXIT_BY_BENCH,      // the bench itself
    EXIT_BY_SCRIPTS     // ./run, ./test and the tools
};

struct BenchExitCode {
    int code;
    BenchExitSource source;
    // The summary's word for the program's code, and the other word it has
    // when the program printed `other_when` (null when none).
    const char* outcome;
    const char* other_outcome;
    const char* other_when;
    const char* help;     // what --help says of the code
    const char* meaning;  // the README's columns: what the code means,
    const char* printed;  // and what is printed with it (Markdown)
};

extern const BenchExitCode BENCH_EXIT_CODES[];
extern const size_t BENCH_EXIT_CODE_COUNT;

// The row of `code`, or null.
const BenchExitCode* bench_exit_code(int code);

// The exit status paragraph of --help, wrapped at `width` columns.
std::string bench_exit_codes_help(size_t width);

// The README's table of exit codes, in Markdown.
std::string bench_exit_codes_table();

// The outcome of a program that ended by itself with `code`, having
// written `output` to standard output: "PASS", "usage", "no card", "errors
// found", "legacy firmware", "no page frame", "aborted", "needs a 386",
// "not enough memory", or "unknown".
const char* bench_outcome_name(int code, const std::string& output);

// The outcome of a --dos program other than BANKTEST, whatever its code:
// the names above are BANKTEST's and say nothing about another program.
extern const char BENCH_OUTCOME_DOS_PROGRAM[];

#endif
