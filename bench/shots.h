// When the screenshots of a run are taken, and what became of each.
#ifndef BENCH_SHOTS_H
#define BENCH_SHOTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "bench/options.h"

// The screenshots of this run; clears what an earlier run left.
void bench_shots_setup(const std::vector<BenchShot>& shots);
// True when some screenshot waits for a page count.
bool bench_shots_want_pages();
// The page register has been written `pages` times.
void bench_shots_at_pages(uint64_t pages);
// The program waits for a key: the picture of the result screen.
void bench_shots_at_wait();
// The run is over: a key-wait screenshot whose wait never came is taken now.
void bench_shots_finish();
// Where the screenshots went, for the summary line ("" when none asked).
std::string bench_shots_summary();

#endif
