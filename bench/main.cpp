// The bench: runs BANKTEST on the simulated PC and reports how it ended.
#include <cstdio>
#include <string>

#include "bench/options.h"
#include "bench/session.h"

static const char* exit_meaning(int code) {
    switch (code) {
        case 0:
            return "PASS";
        case 1:
            return "FAIL: no card, or errors found";
        case 2:
            return "legacy firmware";
        case 3:
            return "no page frame";
        case 4:
            return "aborted";
        default:
            return "unknown";
    }
}

int main(int argc, char** argv) {
    BenchOptions options;
    std::string error;
    if (!bench_parse_options(argc, argv, options, error)) {
        fprintf(stderr, "bench: %s\nTry './run --help'.\n", error.c_str());
        return BENCH_EXIT_USAGE;
    }
    if (options.help) {
        fputs(bench_usage(), stdout);
        return 0;
    }
    BenchOutcome out = bench_session_run(options);
    fflush(stdout);
    const char* meaning = out.ended.empty() ? exit_meaning(out.exit_status) : out.ended.c_str();
    fprintf(stderr, "bench: exit %d (%s), %.2f s%s%s\n", out.exit_status, meaning, out.seconds,
            out.shots.empty() ? "" : "; ", out.shots.c_str());
    return out.exit_status;
}
