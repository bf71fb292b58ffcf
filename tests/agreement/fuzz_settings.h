// The command line both agreement fuzzers share: a seed, the first case
// and how many cases or how long, or one case again by its own seed, and
// --show. Case N of a seed is the same case whatever the first, so that a
// seed's cases can be run in parts side by side.
#ifndef TESTS_AGREEMENT_FUZZ_SETTINGS_H
#define TESTS_AGREEMENT_FUZZ_SETTINGS_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

struct FuzzSettings {
    uint64_t seed = 1;
    uint64_t first = 0;  // the index of the first case
    uint64_t cases = 0;  // 0: as many as fit in `seconds`
    double seconds = 0;
    bool one_case = false;
    uint64_t the_case_seed = 0;
    bool show = false;  // print every case's command line and outcome
};

// A whole number, decimal or 0x-hex, with nothing after it.
inline bool fuzz_whole_number(const char* text, uint64_t& value) {
    char* end = nullptr;
    if (!*text || *text == '-') return false;
    value = strtoull(text, &end, 0);
    return *end == 0;
}

// Reads the shared settings and --show; every other NAME VALUE pair goes to
// `own`, which says whether it took it. Without a bound, `default_cases`.
// On a word it cannot take it prints the usage, with `own_usage` for the
// tool's own settings.
inline bool fuzz_parse_settings(int argc, char** argv, FuzzSettings& s,
                                const std::function<bool(const std::string&, const char*)>& own,
                                uint64_t default_cases, const char* own_usage) {
    auto usage = [&] {
        fprintf(stderr,
                "usage: %s [--seed N] [--first N] [--cases N | --seconds S] %s [--show]\n"
                "       %s --case-seed X\n",
                argv[0], own_usage, argv[0]);
        return false;
    };
    for (int i = 1; i < argc; i++) {
        std::string name = argv[i];
        if (name == "--show") {
            s.show = true;
            continue;
        }
        if (i + 1 >= argc) return usage();
        const char* value = argv[++i];
        uint64_t n = 0;
        bool shared = name == "--seed" || name == "--first" || name == "--cases" ||
                      name == "--seconds" || name == "--case-seed";
        if (!shared) {
            if (!own(name, value)) return usage();
            continue;
        }
        if (!fuzz_whole_number(value, n)) return usage();
        if (name == "--seed")
            s.seed = n;
        else if (name == "--first")
            s.first = n;
        else if (name == "--cases")
            s.cases = n;
        else if (name == "--seconds")
            s.seconds = (double)n;
        else {
            s.one_case = true;
            s.the_case_seed = n;
        }
    }
    if (!s.one_case && s.cases == 0 && s.seconds <= 0) s.cases = default_cases;
    return true;
}

// Seconds since `start`.
inline double fuzz_seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

#endif
