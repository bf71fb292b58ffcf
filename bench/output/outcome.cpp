// The names of the program's exit codes, from the code and its messages.
#include "bench/output/outcome.h"

namespace {

bool printed(const std::string& output, const char* text) {
    return output.find(text) != std::string::npos;
}

}  // namespace

const char BENCH_OUTCOME_DOS_PROGRAM[] = "the DOS program's exit code";

const char* bench_outcome_name(int code, const std::string& output) {
    switch (code) {
        case 0:
            return printed(output, "Usage: BANKTEST") ? "usage" : "PASS";
        case 1:
            return printed(output, "No KX77 ") ? "no card" : "errors found";
        case 2:
            return "legacy firmware";
        case 3:
            return "no page frame";
        case 4:
            return "aborted";
        case 5:
            return "needs a 386";
        case 6:
            return "not enough memory";
        default:
            return "unknown";
    }
}
