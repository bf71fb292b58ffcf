// The frame watch sees the far window's runs on a fault-free page whole; it
// must make the same map, the same bus counts and the same report as when
// it sees every cycle through the card's handlers, whatever the faults.
#include "bench/machine/frame_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bench/run/session.h"
#include "tests/session_run.h"

namespace {

// Every field of the map, so that two maps compare as text and a
// difference shows where it is.
std::string map_text(const BenchErrorMap& map) {
    std::string t = map.watched ? "watched\n" : "not watched\n";
    for (int b = 0; b < BENCH_MAP_BANKS; b++) {
        const BenchMapBank& bank = map.banks[b];
        t += "bank " + std::to_string(b) + ": wrong " + std::to_string(bank.wrong_bytes) +
             " bits " + std::to_string(bank.wrong_bits) + " rose " + std::to_string(bank.rose) +
             " fell " + std::to_string(bank.fell) + " first " +
             std::to_string(bank.first_wrong_pass) + "/" + std::to_string(bank.first_wrong_page) +
             "/" + std::to_string(bank.first_wrong_offset) + " other pass " +
             std::to_string(bank.other_pass_wrong) + " other " + std::to_string(bank.other_wrong) +
             " check " + std::to_string(bank.check_wrong) + " runs left behind " +
             std::to_string(bank.runs_left_behind) + " check bits " +
             std::to_string(bank.check_rose) + "/" + std::to_string(bank.check_fell) + " pages";
        for (int page = 0; page < BENCH_MAP_PAGES; page++)
            t += bank.check_read[page] ? " " + std::to_string(bank.check_wrong_at[page]) : " -";
        t += "\n";
        for (const BenchMapPass& p : bank.passes) {
            t += "  " + p.pattern + " run " + std::to_string(p.run) +
                 (p.verified ? " verified" : "") + " bits " + std::to_string(p.bits) + " rose " +
                 std::to_string(p.rose) + " fell " + std::to_string(p.fell) + " first " +
                 std::to_string(p.first_wrong_page) + "/" + std::to_string(p.first_wrong_offset) +
                 " pages";
            for (uint32_t w : p.wrong) t += " " + std::to_string(w);
            t += "\n";
        }
    }
    return t;
}

std::string counts_text(const BenchCounts& c) {
    return std::to_string(c.bus_cycles) + " " + std::to_string(c.port_cycles) + " " +
           std::to_string(c.frame_reads) + " " + std::to_string(c.frame_writes) + " " +
           std::to_string(c.video_reads) + " " + std::to_string(c.video_writes) + " " +
           std::to_string(c.page_writes);
}

struct Seen {
    std::string map, counts, output;
    int status;
};

Seen watch_run(const std::vector<std::string>& words, bool every_cycle) {
    bench_frame_watch_every_cycle(every_cycle);
    // A results file makes the session watch the frame (this one is never
    // written: the bench's main writes it).
    std::vector<std::string> all = {"--screenshot", "none", "--results",
                                    testing::TempDir() + "frame_watch_test.json"};
    all.insert(all.end(), words.begin(), words.end());
    BenchOutcome out = run_session(all);
    bench_frame_watch_every_cycle(false);
    return Seen{map_text(bench_frame_watch_map()), counts_text(out.counts), out.output,
                out.exit_status};
}

// Healthy pages (the runs seen whole) beside faulty ones (every cycle),
// pages that alias another page's storage without a fault on it (the runs
// read bytes that differ from those written under their page-register
// value), a fault that comes and goes, an ESC in a verify and the
// card-wide check's few bytes. (The single accesses of a window on watched
// storage, which the thorough test makes, are held to the card's model in
// simcard_reference_test.cpp.)
const std::vector<std::vector<std::string>> WATCH_CASES = {
    {"--card", "banks=0x01", "--", "/R:2"},
    {"--card", "banks=0x03", "--fault", "1:float", "--", "/R:1"},
    {"--card", "banks=0x01", "--fault", "0:flip:0x4123:0x01", "--", "/R:1"},
    {"--card", "banks=0x03", "--card-fault", "page-bit:5:high", "--", "/R:1"},
    {"--card", "banks=0x03", "--card-fault", "page-bit:0:low", "--", "/R:1"},
    {"--card", "banks=0x03", "--card-fault", "ce-short:0:1", "--", "/R:1"},
    {"--card", "banks=0x01", "--card-fault", "data-bit:3:high@pages=60-70", "--", "/R:1"},
    {"--card", "banks=0x01", "--fault", "0:stuck-low:0x08@pages=100-120", "--", "/R:1"},
    {"--card", "banks=0x03", "--keys", "esc@pages=100", "--", "/R:1"},
};

TEST(BenchFrameWatch, RunsSeenWholeMakeTheMapOfEveryCycle) {
    for (const std::vector<std::string>& words : WATCH_CASES) {
        std::string name;
        for (const std::string& w : words) name += w + " ";
        SCOPED_TRACE(name);
        Seen cycles = watch_run(words, true);
        Seen runs = watch_run(words, false);
        EXPECT_EQ(runs.status, cycles.status);
        EXPECT_EQ(runs.output, cycles.output);
        EXPECT_EQ(runs.counts, cycles.counts);
        EXPECT_EQ(runs.map, cycles.map);
    }
}

}  // namespace
