// The DOS runner's limits and the re-run that finds a fault's address.
#include "bench/dos/dos_watchdog.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "bench/dos/dos_run_state.h"
#include "bench/machine/machine.h"
#include "bench/machine/signals.h"
#include "bench/machine/time_limit.h"
#include "simpc/dos_console.h"

// The deadline is the run's (bench/run/time_limit): at the wait for the
// result screen's key it ends the wait, not the run. Once it stops the
// emulator it asks again at every poll until the run has ended: a stop
// asked before the emulator has started running is forgotten when it
// starts (a signal that comes as the run begins, on a busy machine).
DosWatchdog::DosWatchdog(uc_engine* uc) : done_(false), fired_(false) {
    thread_ = std::thread([this, uc] {
        std::unique_lock<std::mutex> lock(mutex_);
        bool stopping = false;
        while (!done_) {
            auto wake = std::chrono::steady_clock::now() + SIGNAL_POLL;
            if (wake_.wait_until(lock, wake, [this] { return done_; })) return;
            // At the result screen's wait the wait itself takes a signal.
            if (!stopping && bench_signal_pending() && !bench_time_limit_waiting() &&
                bench_signal_claim_for_stop())
                stopping = true;
            if (!stopping && bench_time_limit_passed() && !bench_time_limit_waiting()) {
                fired_ = true;
                stopping = true;
            }
            if (stopping) uc_emu_stop(uc);
        }
    });
}

bool DosWatchdog::finish() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        done_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
}

namespace {

// --- The instruction limit, counted per block at little cost ---

uint32_t block_instructions(uc_engine* uc, uint64_t pc) {
    DosBlockSize& slot = dos_runner->block_sizes[(pc ^ (pc >> 12)) & (DOS_BLOCK_CACHE - 1)];
    if (slot.pc != pc) {
        uc_tb tb = {};
        slot.pc = pc;
        slot.instructions =
            uc_ctl_request_cache(uc, pc, &tb) == UC_ERR_OK && tb.icount ? tb.icount : 1;
    }
    return slot.instructions;
}

// The message without its final " at CS:IP".
std::string without_address(const std::string& error) {
    return error.substr(0, error.rfind(" at "));
}

}  // namespace

void dos_count_block(uc_engine* uc, uint64_t pc, uint32_t, void*) {
    DosRunner& r = *dos_runner;
    r.executed += block_instructions(uc, pc);
    if (r.executed > r.max_instructions && r.error.empty()) {
        char text[128];
        snprintf(text, sizeof text, "the program ran past the limit of %llu instructions at %s",
                 (unsigned long long)r.max_instructions, dos_cs_ip(uc, dos_current_ip(uc)).c_str());
        dos_fail(text);
        r.limit_hit = true;
    }
}

int dos_run_finding_fault(const BenchOptions& options,
                          int (*run_once)(const BenchOptions& options, bool exact_ip)) {
    try {
        return run_once(options, false);
    } catch (const DosFaultInBlock& first) {
        // The same run again, on a fresh machine and with IP kept exact, ends
        // at the same fault and names its instruction. It shows and saves
        // nothing and waits for no key: it only finds the address.
        std::function<void()> poll = simcon.on_poll;
        bench_machine_setup(options);
        simcon.on_poll = poll;
        try {
            run_once(options, true);
        } catch (const SimError& again) {
            if (without_address(again.what()) == without_address(first.what())) throw;
        }
        // A run that went otherwise (keys typed in the window) tells nothing.
        throw SimError(std::string(first.what()) + " (the start of its block)");
    }
}
