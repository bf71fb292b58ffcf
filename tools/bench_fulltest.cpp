// Benchmark, not a test: times a full test of a fully populated card (eight
// banks, three runs) on the bench, from building the machine to the exit
// code, without a window and at full speed, and in the same process the
// floor of this machine for that work: the same byte stores and loads
// through volatile pointers on a plain 4 MB buffer. Prints the two times,
// then one line per measure (name, figure, goal): their ratio and the peak
// resident memory of the bench run.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/machine.h"
#include "bench/options.h"

namespace {

enum { BANKS = 8, RUNS = 3, TESTS = 5, BANK_BYTES = 512 * 1024, PAGE_BYTES = 16384 };

// CPU time of this thread: on a shared machine, time spent waiting for a
// processor does not count against either side.
double cpu_seconds() {
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
}

long peak_rss_kb() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double time_bench_run(int* exit_code) {
    const char* words[] = {"banktest-benchmark", "--card", "banks=0xFF", "--", "/R:3", nullptr};
    BenchOptions options;
    std::string error;
    if (!bench_parse_options(5, const_cast<char**>(words), options, error)) {
        fprintf(stderr, "benchmark: %s\n", error.c_str());
        *exit_code = -1;
        return 0;
    }
    double start = cpu_seconds();
    bench_machine_setup(options);
    *exit_code = bench_run_native(options);
    return cpu_seconds() - start;
}

uint8_t floor_buffer[BANKS * BANK_BYTES];

// The bank tests' byte work without the bench: per run and bank, four fill
// patterns and the address-XOR-data pattern, each stored to the bank's
// 512 KB and loaded back and compared.
double time_floor(long* mismatches) {
    static const uint8_t FILLS[4] = {0x00, 0xFF, 0x55, 0xAA};
    volatile uint8_t* mem = floor_buffer;
    long wrong = 0;
    double start = cpu_seconds();
    for (int run = 0; run < RUNS; run++) {
        for (int bank = 0; bank < BANKS; bank++) {
            volatile uint8_t* b = mem + (size_t)bank * BANK_BYTES;
            for (int t = 0; t < TESTS; t++) {
                for (uint32_t page = 0; page < 32; page++) {
                    volatile uint8_t* p = b + page * PAGE_BYTES;
                    uint32_t abs_page = bank * 32 + page;
                    for (uint32_t off = 0; off < PAGE_BYTES; off++)
                        p[off] = t < 4 ? FILLS[t] : (uint8_t)(off ^ abs_page ^ (off >> 8));
                }
                for (uint32_t page = 0; page < 32; page++) {
                    volatile uint8_t* p = b + page * PAGE_BYTES;
                    uint32_t abs_page = bank * 32 + page;
                    for (uint32_t off = 0; off < PAGE_BYTES; off++) {
                        uint8_t want = t < 4 ? FILLS[t] : (uint8_t)(off ^ abs_page ^ (off >> 8));
                        if (p[off] != want) wrong++;
                    }
                }
            }
        }
    }
    *mismatches = wrong;
    return cpu_seconds() - start;
}

// One measure: its name, this run's figure, its goal and whether the figure
// meets it. Other benchmarks print theirs in the same columns.
void measure(const char* name, const char* figure, const char* goal, bool met) {
    printf("%-44s %10s   goal: %-14s %s\n", name, figure, goal, met ? "met" : "NOT met");
}

enum { GOAL_RATIO_TENTHS = 20, GOAL_PEAK_MB = 16 };

}  // namespace

int main() {
    // Bench and floor in turn, the ratio of each pair, and the median of the
    // pairs: a machine whose speed drifts slows both halves of a pair alike,
    // and a busy moment spoils one pair, not the figure.
    enum { PAIRS = 5 };
    double ratios[PAIRS];
    double bench = 1e9, floor = 1e9;
    long rss_after_bench = 0, mismatches = 0;
    for (int i = 0; i < PAIRS; i++) {
        int exit_code = 0;
        double b = time_bench_run(&exit_code);
        if (exit_code != 0) {
            fprintf(stderr, "benchmark: the full test ended with exit code %d, not 0\n", exit_code);
            return 1;
        }
        if (i == 0) rss_after_bench = peak_rss_kb();
        double f = time_floor(&mismatches);
        ratios[i] = b / f;
        if (b < bench) bench = b;
        if (f < floor) floor = f;
    }
    std::sort(ratios, ratios + PAIRS);
    long bytes = (long)RUNS * BANKS * TESTS * BANK_BYTES;
    printf(
        "full test on the bench, 8 banks x 3 runs: %8.3f s CPU, best of %d  (%ld byte stores + "
        "%ld loads)\n",
        bench, PAIRS, bytes, bytes);
    printf("floor, volatile bytes on a 4 MB buffer:    %8.3f s CPU, best of %d  (%ld mismatches)\n",
           floor, PAIRS, mismatches);
    printf("each pair of runs, bench / floor:          %8.2fx to %.2fx\n", ratios[0],
           ratios[PAIRS - 1]);
    char figure[32];
    double ratio = ratios[PAIRS / 2];
    snprintf(figure, sizeof figure, "%.2fx", ratio);
    measure("native full test against the floor", figure, "2.0x or less",
            ratio <= GOAL_RATIO_TENTHS / 10.0);
    double peak_mb = rss_after_bench / 1024.0;
    snprintf(figure, sizeof figure, "%.1f MB", peak_mb);
    measure("peak memory of the native full test", figure, "under 16 MB", peak_mb < GOAL_PEAK_MB);
    return 0;
}
