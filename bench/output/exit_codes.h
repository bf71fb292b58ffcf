// Every exit code a run can end with, in one table: the program's, the DOS
// build's start-up refusals, the bench's own and the build scripts'. The
// summary's outcome words, the exit status list of --help and the README's
// table of exit codes (tools/fault-kinds writes it) are made from it.
#ifndef BENCH_EXIT_CODES_H
#define BENCH_EXIT_CODES_H

#include <cstddef>
#include <string>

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

#endif
