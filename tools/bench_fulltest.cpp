// Benchmark, not a test: times a full test of a fully populated card (eight
// banks, three runs) on the bench without a window and at full speed, as a
// whole bench process (start-up, the run, the result screen's screenshot)
// and inside this process from building the machine to the exit code, and
// in this process the floor of this machine for that work: the same byte
// stores and loads through volatile pointers on a plain 4 MB buffer. Then
// the same for one run and the thorough test without pauses (/R:1 /T:0),
// whose floor adds the march's stores and loads, element by element as the
// program's table says them. Prints the times, then one line per measure
// (name, figure, goal): the ratios and the peak resident memory of the run
// inside this process.
#include <fcntl.h>
#include <sched.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

extern char** environ;

#include "bench/cli/options.h"
#include "bench/machine/machine.h"
#include "memtest/thorough.h"

namespace {

enum { BANKS = 8, RUNS = 3, TESTS = 5, BANK_BYTES = 512 * 1024, PAGE_BYTES = 16384 };

// CPU time of this thread: on a shared machine, time spent waiting for a
// processor does not count against either side.
double cpu_seconds() {
    timespec t = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + t.tv_nsec * 1e-9;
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

// The CPU time (user and system) of one bench process running the full
// test headless (with the thorough test, one run and /T:0), its screenshot
// into a file of its own.
double time_bench_process(int* exit_code, bool thorough = false) {
    std::string shot = "/tmp/banktest-benchmark-" + std::to_string(getpid()) + ".png";
    std::string screenshot = "--screenshot=" + shot;
    const char* words[] = {BANKTEST_BENCH, "--headless", screenshot.c_str(),
                           "--card",       "banks=0xFF", "--",
                           "/R:3",         nullptr,      nullptr};
    if (thorough) {
        words[6] = "/R:1";
        words[7] = "/T:0";
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int failed =
        posix_spawn(&pid, BANKTEST_BENCH, &actions, nullptr, const_cast<char**>(words), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failed) {
        fprintf(stderr, "benchmark: cannot start %s\n", BANKTEST_BENCH);
        *exit_code = -1;
        return 0;
    }
    int status = 0;
    rusage usage = {};
    wait4(pid, &status, 0, &usage);
    unlink(shot.c_str());
    *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return (double)usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
           (double)usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
}

long peak_rss_kb() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

uint8_t floor_buffer[BANKS * BANK_BYTES];

// The bank tests' byte work without the bench: per run and bank, four fill
// patterns and the address-XOR-data pattern, each stored to the bank's
// 512 KB and loaded back and compared.
double time_floor(long* mismatches, int runs = RUNS) {
    static const uint8_t FILLS[4] = {0x00, 0xFF, 0x55, 0xAA};
    volatile uint8_t* mem = floor_buffer;
    long wrong = 0;
    double start = cpu_seconds();
    for (int run = 0; run < runs; run++) {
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

// One element of the march over the 4 MB without the bench, its `N` ops
// unrolled for each byte in its direction: each op a volatile store, or a
// load and compare.
template <int N>
long floor_element(const MarchElement& e) {
    volatile uint8_t* mem = floor_buffer;
    uint8_t d = THOROUGH_BACKGROUND_BYTES[e.background], values[N];
    bool writes[N];
    for (int i = 0; i < N; i++) {
        values[i] = e.ops[i].inverted ? (uint8_t)~d : d;
        writes[i] = e.ops[i].kind == MARCH_WRITE;
    }
    long wrong = 0;
    const uint32_t bytes = (uint32_t)BANKS * BANK_BYTES;
    for (uint32_t n = 0; n < bytes; n++) {
        uint32_t at = e.descending ? bytes - 1 - n : n;
#pragma GCC unroll 16
        for (int i = 0; i < N; i++) {
            if (writes[i])
                mem[at] = values[i];
            else if (mem[at] != values[i])
                wrong++;
        }
    }
    return wrong;
}

// The march's byte work without the bench, element by element as the
// program's table says them; after one run's bank tests.
double time_thorough_floor(long* mismatches, uint64_t* accesses) {
    double bank_tests = time_floor(mismatches, 1);
    long wrong = 0;
    uint64_t done = 0;
    double start = cpu_seconds();
    for (const MarchElement& e : MARCH) {
        switch (e.op_count) {
            case 1:
                wrong += floor_element<1>(e);
                break;
            case 4:
                wrong += floor_element<4>(e);
                break;
            case 5:
                wrong += floor_element<5>(e);
                break;
            case 6:
                wrong += floor_element<6>(e);
                break;
            case 11:
                wrong += floor_element<11>(e);
                break;
            default:
                fprintf(stderr, "benchmark: no floor loop of %d ops\n", e.op_count);
                exit(1);
        }
        done += (uint64_t)BANKS * BANK_BYTES * e.op_count;
    }
    *mismatches += wrong;
    *accesses = done;
    return bank_tests + cpu_seconds() - start;
}

// One measure: its name, this run's figure, its goal and whether the figure
// meets it. Other benchmarks print theirs in the same columns.
void measure(const char* name, const char* figure, const char* goal, bool met) {
    printf("%-44s %10s   goal: %-14s %s\n", name, figure, goal, met ? "met" : "NOT met");
}

enum { GOAL_RATIO_TENTHS = 15, GOAL_PEAK_MB = 16 };

// The median of `n` figures (sorted in place).
double median(double* figures, int n) {
    std::sort(figures, figures + n);
    return figures[n / 2];
}

}  // namespace

int main() {
    // The bench processes inherit this processor: every part of a triple then
    // runs on the same one, which the other work of a shared machine slows
    // alike for all three.
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof one, &one);
    // A bench process, a run inside this process and the floor in turn, the
    // ratios of each triple, and the median of each ratio: a machine whose
    // speed drifts slows all three alike, and a busy moment spoils one
    // triple, not the figure.
    enum { PAIRS = 5 };
    double process_ratios[PAIRS], inside_ratios[PAIRS];
    double process = 1e9, inside = 1e9, floor = 1e9;
    long peak_kb = 0, mismatches = 0;
    for (int i = 0; i < PAIRS; i++) {
        int exit_code = 0;
        double p = time_bench_process(&exit_code);
        if (exit_code != 0) {
            fprintf(stderr, "benchmark: the bench process ended with exit code %d, not 0\n",
                    exit_code);
            return 1;
        }
        double b = time_bench_run(&exit_code);
        if (exit_code != 0) {
            fprintf(stderr, "benchmark: the full test ended with exit code %d, not 0\n", exit_code);
            return 1;
        }
        if (i == 0) peak_kb = peak_rss_kb();
        double f = time_floor(&mismatches);
        process_ratios[i] = p / f;
        inside_ratios[i] = b / f;
        process = std::min(process, p);
        inside = std::min(inside, b);
        floor = std::min(floor, f);
    }
    long bytes = (long)RUNS * BANKS * TESTS * BANK_BYTES;
    printf(
        "full test, 8 banks x 3 runs, bench process: %8.3f s CPU, best of %d  (%ld byte stores "
        "+ %ld loads)\n",
        process, PAIRS, bytes, bytes);
    printf("the same run inside this process:           %8.3f s CPU, best of %d\n", inside, PAIRS);
    printf(
        "floor, volatile bytes on a 4 MB buffer:     %8.3f s CPU, best of %d  (%ld mismatches)\n",
        floor, PAIRS, mismatches);
    double inside_ratio = median(inside_ratios, PAIRS);
    printf("run inside this process / floor:            %8.2fx (median; %.2fx to %.2fx)\n",
           inside_ratio, inside_ratios[0], inside_ratios[PAIRS - 1]);
    double ratio = median(process_ratios, PAIRS);
    printf("each triple's bench process / floor:        %8.2fx to %.2fx\n", process_ratios[0],
           process_ratios[PAIRS - 1]);
    char figure[32];
    snprintf(figure, sizeof figure, "%.2fx", ratio);
    measure("native full test (process) against the floor", figure, "1.5x or less",
            ratio <= GOAL_RATIO_TENTHS / 10.0);
    double peak_mb = peak_kb / 1024.0;
    snprintf(figure, sizeof figure, "%.1f MB", peak_mb);
    measure("peak memory of the native full test", figure, "under 16 MB", peak_mb < GOAL_PEAK_MB);

    // One run and the thorough test, a bench process and the floor in turn.
    double thorough_ratios[PAIRS], thorough_process = 1e9, thorough_floor = 1e9;
    uint64_t march_accesses = 0;
    for (int i = 0; i < PAIRS; i++) {
        int exit_code = 0;
        double p = time_bench_process(&exit_code, true);
        if (exit_code != 0) {
            fprintf(stderr, "benchmark: the thorough test ended with exit code %d, not 0\n",
                    exit_code);
            return 1;
        }
        double f = time_thorough_floor(&mismatches, &march_accesses);
        thorough_ratios[i] = p / f;
        thorough_process = std::min(thorough_process, p);
        thorough_floor = std::min(thorough_floor, f);
    }
    printf(
        "one run and /T:0, 8 banks, bench process:  %8.3f s CPU, best of %d  (the march: %llu "
        "byte stores and loads)\n",
        thorough_process, PAIRS, (unsigned long long)march_accesses);
    printf(
        "floor, the same on a 4 MB buffer:           %8.3f s CPU, best of %d  (%ld mismatches)\n",
        thorough_floor, PAIRS, mismatches);
    double thorough_ratio = median(thorough_ratios, PAIRS);
    printf("each pair's bench process / floor:          %8.2fx to %.2fx\n", thorough_ratios[0],
           thorough_ratios[PAIRS - 1]);
    snprintf(figure, sizeof figure, "%.2fx", thorough_ratio);
    measure("native thorough test (process) against the floor", figure, "1.5x or less",
            thorough_ratio <= GOAL_RATIO_TENTHS / 10.0);
    return 0;
}
