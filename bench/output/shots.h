// When the screenshots of a run are taken, and what became of each. A
// picture is kept in memory when it is taken and written once, at the end
// of the run; a picture of a screen the program never drew on is not saved.
#ifndef BENCH_SHOTS_H
#define BENCH_SHOTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/cli/options.h"

// Where a headless run saves its picture: screen.png beside the bench,
// said as shortly as it can be from the current directory.
std::string bench_default_screenshot_path();

// The screenshots of this run; clears what an earlier run left.
void bench_shots_setup(const std::vector<BenchShot>& shots);
// True when some screenshot waits for a page count.
bool bench_shots_want_pages();
// The page register has been written `pages` times.
void bench_shots_at_pages(uint64_t pages);
// The program waits for a key: the picture of the result screen, taken at
// the first wait only (a program that reads keys in a loop waits often).
void bench_shots_at_wait();
// The run is over: a key-wait screenshot whose wait never came is taken
// now, then every picture taken is written. False when one could not be.
bool bench_shots_finish();
// Where the screenshots went, for the summary line ("" when none asked).
std::string bench_shots_summary();

// What became of one screenshot, for the results file.
struct BenchShotResult {
    std::string path;
    bool saved;
    std::string note;  // why not, or "at the end of the run"; "" when taken as asked
};
std::vector<BenchShotResult> bench_shots_results();

#endif
