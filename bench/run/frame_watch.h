// Where the wrong bytes of a run lie, seen on the bus: the bench watches
// every page-frame cycle and compares each read with the byte last written
// at the same page-register value and frame offset. The bank tests write a
// whole page before they read it back, so a read of a page that was wholly
// written, in a sweep of its own reads, is a byte those tests compare: a
// wrong one there is one of their errors, in the bank and page the program
// selected (the page-register value), in the pass whose write sweep it
// follows. Reads of a few bytes (the frame test, the card-wide check after
// each run, the walk for the diagnosis) are counted apart.
#ifndef BENCH_FRAME_WATCH_H
#define BENCH_FRAME_WATCH_H

#include <cstdint>
#include <string>
#include <vector>

enum { BENCH_MAP_BANKS = 8, BENCH_MAP_PAGES = 32 };

// One pass of the bank tests over a bank: its write sweep and the reads
// that followed it.
struct BenchMapPass {
    std::string pattern;  // "0x00".. for one byte everywhere, "addr^data" for varied bytes
    bool verified;        // every page was read back
    uint32_t wrong[BENCH_MAP_PAGES];  // wrong bytes read back at each page
};

struct BenchMapBank {
    std::vector<BenchMapPass> passes;  // in the order they were written
    uint64_t wrong_bytes;              // in the passes
    uint8_t wrong_bits;                // each bit that was wrong in some read of the passes
    uint8_t rose;                      // read as 1 where 0 was written
    uint8_t fell;                      // read as 0 where 1 was written
    uint64_t other_wrong;              // wrong reads outside the passes
    // Wrong reads outside the passes once the bank's tests had started (the
    // card-wide check), and how many of the bank's runs of five passes had
    // been followed by further frame cycles: the program moved past them.
    uint64_t check_wrong;
    int runs_left_behind;
    int first_wrong_pass;  // index into passes, -1 without a wrong byte
    uint32_t first_wrong_page, first_wrong_offset;
};

struct BenchErrorMap {
    bool watched;  // the frame was watched (a card with a frame)
    BenchMapBank banks[BENCH_MAP_BANKS];
};

// Forgets an earlier run and, when `watch`, starts watching the frame of
// the machine just set up (one with a card and a frame).
void bench_frame_watch_start(bool watch);
// Stops watching and closes the last sweep.
void bench_frame_watch_stop();
// What was seen.
const BenchErrorMap& bench_frame_watch_map();
// The passes of one run of BANKTEST's bank tests.
enum { BENCH_PASSES_PER_RUN = 5 };

// The wrong bytes the program had counted for `bank` when it stopped: those
// of the runs of its tests it went past, and those of the card-wide check.
// A bank with any is failed on the board picture (the program marks a chip
// failed once a run of its tests, or a card-wide check, ends with errors).
uint64_t bench_frame_watch_counted(const BenchMapBank& bank);

#endif
