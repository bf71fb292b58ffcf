// Where the wrong bytes of a run lie, seen on the bus: the bench watches
// every page-frame cycle and compares each read with the byte last written
// at the same page-register value and frame offset. The bank tests write a
// whole page before they read it back, so a read of a page that was wholly
// written, in a sweep of its own reads, is a byte those tests compare: a
// wrong one there is one of their errors, in the bank and page the program
// selected (the page-register value), in the pass whose write sweep it
// follows. The thorough test's march reads and writes whole pages in one
// sweep: its wrong reads go to the pass they follow, which is no bank
// test's. Reads of a few bytes (the frame test, the card-wide check after
// each run, the walk for the diagnosis) are counted apart.
#ifndef BENCH_FRAME_WATCH_H
#define BENCH_FRAME_WATCH_H

#include <cstdint>
#include <string>
#include <vector>

enum { BENCH_MAP_BANKS = 8, BENCH_MAP_PAGES = 32 };

// One pass over a bank: a write sweep of its pages from page 0 and the
// reads that followed it.
struct BenchMapPass {
    std::string pattern;  // "0x00".. for one byte everywhere, "addr^data" for varied bytes
    // The run of the bank tests it belongs to (1 for the first), 0 for a
    // pass of something else (the thorough test's backgrounds): the bank
    // tests' passes come five a run, 0x00, 0xFF, 0x55, 0xAA, addr^data.
    int run;
    bool verified;  // every page was read back
    // Sweeps that read and write whole pages followed it (the thorough
    // test's march elements, whose wrong reads it takes): no bank test's.
    bool marched;
    uint32_t wrong[BENCH_MAP_PAGES];  // wrong bytes read back at each page
    uint8_t bits, rose, fell;         // as in BenchMapBank, for this pass
    int first_wrong_page;             // -1 without a wrong byte
    uint16_t first_wrong_offset;
};

struct BenchMapBank {
    std::vector<BenchMapPass> passes;  // in the order they were written
    // Of the bank tests' passes (run > 0):
    uint64_t wrong_bytes;  // the wrong bytes read back: the bank tests' errors
    uint8_t wrong_bits;    // each bit that was wrong in some read
    uint8_t rose;          // read as 1 where 0 was written
    uint8_t fell;          // read as 0 where 1 was written
    int first_wrong_pass;  // index into passes, -1 without a wrong byte
    uint32_t first_wrong_page, first_wrong_offset;
    uint64_t other_pass_wrong;  // wrong bytes read back in the other passes
    uint64_t other_wrong;       // wrong reads outside any pass
    // Wrong reads outside the passes once the bank's tests had started (the
    // card-wide check, and the walk for the diagnosis after the last run),
    // and how many of the bank's runs of five passes had been followed by
    // further frame cycles: the program moved past them.
    uint64_t check_wrong;
    int runs_left_behind;
    // Those reads by page: whether the page was read so, its wrong bytes,
    // and which bits were wrong which way.
    bool check_read[BENCH_MAP_PAGES];
    uint32_t check_wrong_at[BENCH_MAP_PAGES];
    uint8_t check_rose, check_fell;
};

struct BenchErrorMap {
    bool watched;  // the frame was watched (a card with a frame)
    BenchMapBank banks[BENCH_MAP_BANKS];
};

// Forgets an earlier run and, when `watch`, starts watching the frame of
// the machine just set up (one with a card and a frame).
void bench_frame_watch_start(bool watch);
// How the next start watches: by default the far window's runs on a page no
// fault can touch are seen whole, at the cost of a few host loops over the
// page; with `on`, every cycle goes through the card's handlers one by one,
// as on a faulty page. The two see the same cycles and make the same map.
void bench_frame_watch_every_cycle(bool on);
// Stops watching and closes the last sweep.
void bench_frame_watch_stop();
// What was seen.
const BenchErrorMap& bench_frame_watch_map();
// The passes of one run of BANKTEST's bank tests.
enum { BENCH_PASSES_PER_RUN = 5 };

// The wrong bytes the program had counted for `bank` when it stopped: those
// of the runs of its tests it went past, those of the card-wide check and
// those of the thorough test's march. A bank with any is failed on the
// board picture (the program marks a chip failed once a run of its tests, or
// a card-wide check, ends with errors, and the thorough test once it ends,
// or is stopped, with wrong reads of the bank).
uint64_t bench_frame_watch_counted(const BenchMapBank& bank);

// Whether each of the first `runs` runs of the bank tests read `bank` back
// whole without a wrong byte.
bool bench_frame_watch_runs_passed(const BenchMapBank& bank, int runs);

#endif
