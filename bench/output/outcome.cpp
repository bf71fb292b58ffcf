// The names of the program's exit codes, from the table of exit codes and
// the program's messages.
#include "bench/output/outcome.h"

#include "bench/output/exit_codes.h"

namespace {

bool printed(const std::string& output, const char* text) {
    return output.find(text) != std::string::npos;
}

}  // namespace

const char BENCH_OUTCOME_DOS_PROGRAM[] = "the DOS program's exit code";

const char* bench_outcome_name(int code, const std::string& output) {
    const BenchExitCode* e = bench_exit_code(code);
    if (!e || !e->outcome) return "unknown";
    return e->other_when && printed(output, e->other_when) ? e->other_outcome : e->outcome;
}
