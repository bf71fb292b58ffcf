// The differential fuzzer: random command lines on random small machines,
// each run by the bench executable natively and as the real BANKTEST.EXE on
// the emulated CPU. Standard output (CR LF read as LF), the exit status, a
// hash of the final picture and the bus cycle counts of the results file
// must be the same; for a refused bench option (64) the message too. Every case follows from its
// seed, so a failure prints that seed and the ./run command of both sides.
//
//   banktest_agreement_fuzz [--seed N] [--first N] [--cases N | --seconds S] [--jobs J]
//   banktest_agreement_fuzz --case-seed X     (one case again)
//   --show prints every case's command line with the native exit status.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench_process.h"
#include "case_generator.h"
#include "fuzz_settings.h"

namespace {

struct Settings : FuzzSettings {
    unsigned jobs = 1;
    std::string bench = BANKTEST_BENCH;
    std::string temp_dir = "/tmp";
};

struct Side {
    ProcessOutcome run;
    std::string first_error_line;
    std::string picture;  // hash of the final picture, or why there is none
    std::string cycles;   // the results file's bus cycle counts, or why there are none
};

// The results file's line of bus cycle counts and the page writes after it.
std::string bus_counts(const std::string& path) {
    std::string json = read_text(path);
    size_t start = json.find("\"bus_cycles\"");
    if (start == std::string::npos) return "no results file";
    size_t end = json.find('\n', json.find("\"page_writes\"", start));
    return json.substr(start, end - start);
}

struct Case {
    uint64_t seed;
    std::vector<std::string> options, words;
};

Case make_case(uint64_t seed) {
    CaseRng rng = {seed};
    GeneratedMachine machine = generate_machine(rng);
    WordLimits limits = {false, true, machine.card_base};
    return Case{seed, machine.options, generate_words(rng, limits)};
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += " " + shell_quote(w);
    return s;
}

// The bench's words for one side, as ./run takes them.
std::string bench_words(const Case& c, bool dos, const std::string& png) {
    return std::string(dos ? " --dos" : "") + " --headless --screenshot " + shell_quote(png) +
           joined(c.options) + " --" + joined(c.words);
}

// The same words as the bench executable's arguments.
std::vector<std::string> bench_argv(const Settings& s, const Case& c, bool dos,
                                    const std::string& png, const std::string& results) {
    std::vector<std::string> argv = {s.bench, "--results", results};
    if (dos) argv.push_back("--dos");
    for (const char* w : {"--headless", "--screenshot"}) argv.push_back(w);
    argv.push_back(png);
    argv.insert(argv.end(), c.options.begin(), c.options.end());
    argv.push_back("--");
    argv.insert(argv.end(), c.words.begin(), c.words.end());
    return argv;
}

// FNV-1a over the size and the RGB bytes of the picture.
std::string picture_hash(const std::string& path) {
    Picture p = read_png(path);
    if (!p.ok) return "no picture";
    uint64_t h = 0xCBF29CE484222325ull;
    auto mix = [&h](uint8_t byte) { h = (h ^ byte) * 0x100000001B3ull; };
    for (unsigned v : {p.width, p.height})
        for (int i = 0; i < 4; i++) mix((uint8_t)(v >> (8 * i)));
    for (uint8_t byte : p.rgb) mix(byte);
    char text[24];
    snprintf(text, sizeof text, "%016llx", (unsigned long long)h);
    return text;
}

Side run_side(const Settings& s, const Case& c, bool dos, const std::string& stem) {
    std::string png = stem + (dos ? "dos.png" : "native.png");
    std::string err = stem + (dos ? "dos.err" : "native.err");
    std::string results = stem + (dos ? "dos.json" : "native.json");
    remove(png.c_str());
    remove(results.c_str());
    Side side;
    side.run = run_program(bench_argv(s, c, dos, png, results), err);
    side.run.output = lf_lines(side.run.output);
    std::string errors = read_text(err);
    side.first_error_line = errors.substr(0, errors.find('\n'));
    side.picture = picture_hash(png);
    side.cycles = bus_counts(results);
    remove(png.c_str());
    remove(results.c_str());
    remove(err.c_str());
    return side;
}

// What differs, or "" when the sides agree. A bench error or a limit on
// either side is a failure too, even when both have it.
std::string compare(const Side& native, const Side& dos) {
    std::string diff;
    if (native.run.exit_code != dos.run.exit_code)
        diff += "  exit status: native " + std::to_string(native.run.exit_code) + ", DOS " +
                std::to_string(dos.run.exit_code) + "\n";
    for (const Side* side : {&native, &dos})
        if (side->run.exit_code > 64 || side->run.exit_code < 0)
            diff += std::string("  ") + (side == &native ? "native" : "DOS") + " ended with " +
                    std::to_string(side->run.exit_code) + ": " + side->first_error_line + "\n";
    if (native.run.output != dos.run.output) {
        size_t at = 0;
        while (at < native.run.output.size() && at < dos.run.output.size() &&
               native.run.output[at] == dos.run.output[at])
            at++;
        diff += "  standard output differs from byte " + std::to_string(at) + ":\n  native: [" +
                native.run.output.substr(at, 60) + "]\n  DOS:    [" +
                dos.run.output.substr(at, 60) + "]\n";
    }
    if (native.picture != dos.picture)
        diff += "  final picture: native " + native.picture + ", DOS " + dos.picture + "\n";
    if (native.cycles != dos.cycles)
        diff +=
            "  bus cycles: native " + native.cycles + "\n             DOS    " + dos.cycles + "\n";
    if (native.run.exit_code == 64 && native.first_error_line != dos.first_error_line)
        diff += "  refusal: native [" + native.first_error_line + "], DOS [" +
                dos.first_error_line + "]\n";
    return diff;
}

struct Tally {
    std::mutex lock;
    uint64_t cases = 0;
    std::vector<std::string> failures;
    std::map<std::string, uint64_t> outcomes;  // exit status and what the output starts with
};

void run_case(const Settings& s, uint64_t index, uint64_t seed, unsigned worker, Tally& tally) {
    Case c = make_case(seed);
    std::string stem = s.temp_dir + "/agreement_fuzz_" + std::to_string(getpid()) + "_" +
                       std::to_string(worker) + "_";
    Side native = run_side(s, c, false, stem);
    Side dos = run_side(s, c, true, stem);
    std::string diff = compare(native, dos);
    std::lock_guard<std::mutex> guard(tally.lock);
    if (s.show)
        printf("case %llu -> %d:%s\n", (unsigned long long)index, native.run.exit_code,
               bench_words(c, false, "native.png").c_str());
    tally.cases++;
    std::string first_line = native.run.output.substr(0, native.run.output.find('\n'));
    first_line = first_line.substr(0, first_line.find("0x"));
    tally.outcomes[std::to_string(native.run.exit_code) + " " + first_line.substr(0, 30)]++;
    if (diff.empty()) return;
    char head[160];
    snprintf(head, sizeof head,
             "DISAGREEMENT: seed %llu, case %llu, case seed %llu (again: "
             "banktest_agreement_fuzz --case-seed %llu)\n",
             (unsigned long long)s.seed, (unsigned long long)index, (unsigned long long)seed,
             (unsigned long long)seed);
    std::string text = head;
    text += "  native: ./run" + bench_words(c, false, "native.png") + "\n";
    text += "  DOS:    ./run" + bench_words(c, true, "dos.png") + "\n" + diff;
    fputs(text.c_str(), stdout);
    fflush(stdout);
    tally.failures.push_back(text);
}

bool parse_settings(int argc, char** argv, Settings& s) {
    auto own = [&s](const std::string& name, const char* value) {
        uint64_t n = 0;
        if (name == "--jobs" && fuzz_whole_number(value, n) && n > 0 && n <= 64)
            s.jobs = (unsigned)n;
        else if (name == "--bench")
            s.bench = value;
        else if (name == "--temp")
            s.temp_dir = value;
        else
            return false;
        return true;
    };
    return fuzz_parse_settings(argc, argv, s, own, 50, "[--jobs J] [--bench FILE] [--temp DIR]");
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!parse_settings(argc, argv, s)) return 64;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    auto elapsed = [start] { return fuzz_seconds_since(start); };
    Tally tally;
    if (s.one_case) {
        run_case(s, 0, s.the_case_seed, 0, tally);
    } else {
        std::atomic<uint64_t> next(0);
        auto worker = [&](unsigned id) {
            for (;;) {
                if (s.seconds > 0 && elapsed() >= s.seconds) return;
                uint64_t index = s.first + next++;
                if (s.cases && index >= s.first + s.cases) return;
                run_case(s, index, case_seed(s.seed, index), id, tally);
            }
        };
        std::vector<std::thread> threads;
        for (unsigned j = 0; j < s.jobs; j++) threads.emplace_back(worker, j);
        for (std::thread& t : threads) t.join();
    }
    printf("agreement fuzz: seed %llu, %llu cases in %.1f s, %zu disagreements\n",
           (unsigned long long)s.seed, (unsigned long long)tally.cases, elapsed(),
           tally.failures.size());
    for (const auto& o : tally.outcomes)
        printf("  %6llu x exit %s\n", (unsigned long long)o.second, o.first.c_str());
    return tally.failures.empty() ? 0 : 1;
}
