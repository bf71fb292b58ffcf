// The DOS runner's watch over a run: the time limit and the signals a
// program that never polls the keyboard would not see, the instruction
// limit, and the second run that finds the exact CS:IP of a fault the
// first could only place at the start of its translated block.
#ifndef BENCH_DOS_WATCHDOG_H
#define BENCH_DOS_WATCHDOG_H

#include <unicorn/unicorn.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "bench/cli/options.h"
#include "simpc/sim_error.h"

// The time limit, and SIGINT or SIGTERM. The emulator's own timeout polls
// every few microseconds from a second thread, which costs a core; this one
// wakes ten times a second.
class DosWatchdog {
   public:
    explicit DosWatchdog(uc_engine* uc);
    ~DosWatchdog() { finish(); }
    // Ends the watch; true when the deadline had passed.
    bool finish();

   private:
    static constexpr std::chrono::milliseconds SIGNAL_POLL{100};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_, fired_;
    std::thread thread_;
};

// The block hook that counts instructions against the instruction limit.
void dos_count_block(uc_engine* uc, uint64_t pc, uint32_t size, void* data);

// A fault reported at the start of its translated block.
struct DosFaultInBlock : SimError {
    explicit DosFaultInBlock(const std::string& what) : SimError(what) {}
};

// Runs `run_once` without exact IPs; when it ends with a DosFaultInBlock,
// runs it again on a fresh machine with them to name the instruction.
int dos_run_finding_fault(const BenchOptions& options,
                          int (*run_once)(const BenchOptions& options, bool exact_ip));

#endif
