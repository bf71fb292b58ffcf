// The grader's runs: the bench's machine built from bench words, the native
// program run in this process with its standard output taken, every read
// cycle folded into a digest as it comes (a full test is tens of millions
// of cycles, too many to keep), and the page selected by every write of
// the page register, which tells in which run and at which pages a fault
// that comes and goes was there.
#include <unistd.h>

#include <cstdio>

#include "bench/cli/options.h"
#include "bench/machine/machine.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/sim_error.h"
#include "tools/grader/grader.h"

namespace {

// Two independent 64-bit folds of the reads: equal digests of two runs
// mean the same reads in the same order. Every 65536 reads the first is
// kept; a run measured against another stops at the first that differs.
struct ReadDigest {
    uint64_t h[2];
    uint64_t reads;
    std::vector<uint64_t>* checkpoints;
    const std::vector<uint64_t>* against;
    std::vector<uint8_t>* pages;
    uint32_t page_port;
};

enum { CHECKPOINT_READS = 1 << 16 };

// Thrown out of the run when its reads part from those of the run it is
// measured against.
struct ReadsDiffer {};

uint64_t mixed(uint64_t x) {
    x ^= x >> 33;
    x *= 0xFF51AFD7ED558CCDull;
    x ^= x >> 33;
    x *= 0xC4CEB9FE1A85EC53ull;
    return x ^ (x >> 33);
}

void fold_read(void* ctx, const SimCycle& c) {
    ReadDigest& d = *static_cast<ReadDigest*>(ctx);
    if (c.kind == SIM_PORT_WRITE && c.addr == d.page_port) d.pages->push_back(c.value);
    if (c.kind != SIM_MEM_READ && c.kind != SIM_PORT_READ) return;
    uint64_t cycle = (uint64_t)c.kind << 40 | (uint64_t)c.addr << 8 | c.value;
    d.h[0] = mixed(d.h[0] ^ cycle) + d.reads;
    d.h[1] = (d.h[1] ^ cycle) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
    d.reads++;
    if (d.reads % CHECKPOINT_READS) return;
    size_t at = d.checkpoints->size();
    d.checkpoints->push_back(d.h[0]);
    if (d.against && (at >= d.against->size() || (*d.against)[at] != d.h[0])) throw ReadsDiffer{};
}

std::string read_all(FILE* f) {
    std::string text;
    rewind(f);
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    return text;
}

}  // namespace

GraderRun grader_run(const std::vector<std::string>& words, const GraderRun* against) {
    GraderRun run = {};
    std::vector<std::string> args = {"banktest-bench", "--headless", "--screenshot", "none"};
    args.insert(args.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    BenchOptions options;
    if (!bench_parse_options((int)args.size(), argv.data(), options, run.error)) return run;
    if (!bench_machine_check(options, run.error)) return run;
    bench_machine_setup(options);
    ReadDigest digest = {{0x243F6A8885A308D3ull, 0x13198A2E03707344ull},
                         0,
                         &run.checkpoints,
                         against ? &against->checkpoints : nullptr,
                         &run.pages,
                         (uint32_t)simcard.cfg.base + SIMCARD_REG_PAGE};
    simbus_log_to(fold_read, &digest);
    FILE* out = tmpfile();
    if (!out) {
        run.error = "no temporary file for the program's output";
        return run;
    }
    fflush(stdout);
    int saved = dup(1);
    dup2(fileno(out), 1);
    try {
        run.exit_code = bench_run_native(options);
        run.ok = true;
    } catch (const ReadsDiffer&) {
        run.ok = true;
        run.differs = true;
    } catch (const SimError& e) {
        run.error = std::string("bench error: ") + e.what();
    } catch (const SimStop& s) {
        run.error = std::string("stopped: ") + s.reason;
    }
    fflush(stdout);
    dup2(saved, 1);
    close(saved);
    simbus_log_stop();
    run.output = read_all(out);
    fclose(out);
    run.digest[0] = digest.h[0];
    run.digest[1] = digest.h[1];
    run.reads = digest.reads;
    run.page_writes = simcard.page_writes;
    return run;
}

bool grader_same_reads(const GraderRun& a, const GraderRun& b) {
    return !a.differs && !b.differs && a.reads == b.reads && a.digest[0] == b.digest[0] &&
           a.digest[1] == b.digest[1];
}

// A half pass of a bank test selects the bank's 32 pages in order; every
// other page select (the card-wide check after each run, the probes) does
// not. A run is its bank tests and the selects after them up to the next
// run's first bank test; the selects before the first are run 0.
std::vector<int> grader_page_runs(const std::vector<uint8_t>& pages) {
    std::vector<int> runs(pages.size(), 0);
    int run = 0;
    bool after_check = true;
    for (size_t i = 0; i < pages.size();) {
        bool half_pass = pages[i] % 32 == 0 && i + 32 <= pages.size();
        for (size_t k = 1; half_pass && k < 32; k++) half_pass = pages[i + k] == pages[i] + k;
        if (!half_pass) {
            if (run > 0) after_check = true;
            runs[i++] = run;
            continue;
        }
        if (after_check) run++;
        after_check = false;
        for (size_t k = 0; k < 32; k++) runs[i++] = run;
    }
    return runs;
}
