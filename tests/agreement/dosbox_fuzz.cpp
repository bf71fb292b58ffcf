// The agreement fuzzer against DOSBox, for the paths that need no card: the
// usage text (with /? anywhere), no card at a given base, no card at any
// candidate base. Random command lines go to BANKTEST.EXE under DOSBox, a
// whole batch of them in one DOSBox session, and to the native build on the
// bench without a card; standard output (CR LF read as LF) and the exit
// code (ERRORLEVEL) must be the same.
//
//   banktest_dosbox_fuzz [--seed N] [--cases N | --seconds S] [--batch B]
//   banktest_dosbox_fuzz --case-seed X     (one case again)
//   --show prints every case's command line with the native exit status.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_process.h"
#include "case_generator.h"
#include "fuzz_settings.h"

namespace {

// ERRORLEVEL is read back through "if errorlevel N" for N up to this; a
// higher code reads as this.
enum { ERRORLEVEL_CHAIN = 16 };

struct Settings : FuzzSettings {
    unsigned batch = 50;
    std::string bench = BANKTEST_BENCH, com = BANKTEST_EXE, conf = DOSBOX_CONF;
    // Emptied before each batch; by default one of this process's own, so
    // that fuzzers of other checkouts on the machine keep off it.
    std::string work = "/tmp/banktest_dosbox_fuzz_" + std::to_string(getpid());
    bool own_work = true;  // removed at the end when every case agreed
};

struct Case {
    uint64_t index, seed;
    std::vector<std::string> words;
};

std::string tail_of(const std::vector<std::string>& words) {
    std::string tail;
    for (const std::string& w : words) tail += " " + w;
    return tail;
}

std::string quoted(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += " " + shell_quote(w);
    return s;
}

std::string native_command(const Case& c) {
    return "--headless --screenshot none --no-card --" + quoted(c.words);
}

bool write_file(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && ok;
}

// One DOSBox session for the batch: case i writes O<i>.TXT and E<i>.TXT.
// False with the reason when DOSBox did not run them all.
bool run_dosbox(const Settings& s, const std::vector<Case>& batch, std::string& why) {
    std::string dir = s.work + "/c";
    run_command("rm -rf " + shell_quote(s.work) + " && mkdir -p " + shell_quote(dir));
    if (run_command("cp " + shell_quote(s.com) + " " + shell_quote(dir + "/BANKTEST.EXE"))
            .exit_code != 0) {
        why = "cannot copy " + s.com;
        return false;
    }
    std::string bat = "@echo off\r\n";
    for (size_t i = 0; i < batch.size(); i++) {
        std::string n = std::to_string(i);
        bat += "BANKTEST.EXE" + tail_of(batch[i].words) + " > O" + n + ".TXT\r\n";
        bat += "set EL=0\r\n";
        for (int level = 1; level <= ERRORLEVEL_CHAIN; level++)
            bat += "if errorlevel " + std::to_string(level) + " set EL=" + std::to_string(level) +
                   "\r\n";
        bat += "echo %EL% > E" + n + ".TXT\r\n";
    }
    if (!write_file(dir + "/RUN.BAT", bat)) {
        why = "cannot write " + dir + "/RUN.BAT";
        return false;
    }
    // HOME keeps DOSBox's own files in the work directory.
    std::string command = "cd " + shell_quote(s.work) + " && HOME=" + shell_quote(s.work) +
                          " SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 300 dosbox -conf " +
                          shell_quote(s.conf) + " -c " + shell_quote("mount c \"" + dir + "\"") +
                          " -c c: -c 'call RUN.BAT' -c exit > dosbox.log 2>&1";
    ProcessOutcome out = run_command(command);
    struct stat st;
    std::string last = dir + "/E" + std::to_string(batch.size() - 1) + ".TXT";
    if (stat(last.c_str(), &st) != 0) {
        why = "DOSBox did not run the whole batch (status " + std::to_string(out.exit_code) +
              "); it said:\n" + read_text(s.work + "/dosbox.log");
        return false;
    }
    return true;
}

// Runs one batch; the number of disagreements, or -1 when DOSBox failed.
int run_batch(const Settings& s, const std::vector<Case>& batch) {
    std::string why;
    if (!run_dosbox(s, batch, why)) {
        printf("DOSBOX FAILED: %s\n", why.c_str());
        return -1;
    }
    int failures = 0;
    for (size_t i = 0; i < batch.size(); i++) {
        const Case& c = batch[i];
        std::string n = std::to_string(i);
        std::string dos_out = lf_lines(read_text(s.work + "/c/O" + n + ".TXT"));
        std::string level = read_text(s.work + "/c/E" + n + ".TXT");
        int dos_code = atoi(level.c_str());
        std::vector<std::string> argv = {s.bench, "--headless", "--screenshot",
                                         "none",  "--no-card",  "--"};
        argv.insert(argv.end(), c.words.begin(), c.words.end());
        ProcessOutcome native = run_program(argv, "/dev/null");
        if (s.show)
            printf("case %llu -> %d:%s\n", (unsigned long long)c.index, native.exit_code,
                   tail_of(c.words).c_str());
        if (native.output == dos_out && native.exit_code == dos_code) continue;
        failures++;
        printf(
            "DISAGREEMENT: seed %llu, case %llu, case seed %llu (again: banktest_dosbox_fuzz "
            "--case-seed %llu)\n"
            "  native: ./run %s\n  DOSBox: BANKTEST.EXE%s\n"
            "  exit status: native %d, DOSBox %d%s\n"
            "  native output: [%s]\n  DOSBox output: [%s]\n",
            (unsigned long long)s.seed, (unsigned long long)c.index, (unsigned long long)c.seed,
            (unsigned long long)c.seed, native_command(c).c_str(), tail_of(c.words).c_str(),
            native.exit_code, dos_code, dos_code == ERRORLEVEL_CHAIN ? " or more" : "",
            native.output.c_str(), dos_out.c_str());
        fflush(stdout);
    }
    return failures;
}

Case make_case(uint64_t index, uint64_t seed) {
    CaseRng rng = {seed};
    WordLimits limits = {true, false, 0};
    return Case{index, seed, generate_words(rng, limits)};
}

bool parse_settings(int argc, char** argv, Settings& s) {
    auto own = [&s](const std::string& name, const char* value) {
        uint64_t n = 0;
        if (name == "--batch" && fuzz_whole_number(value, n) && n > 0 && n <= 1000)
            s.batch = (unsigned)n;
        else if (name == "--work")
            s.work = value, s.own_work = false;
        else
            return false;
        return true;
    };
    return fuzz_parse_settings(argc, argv, s, own, 100, "[--batch B] [--work DIR]");
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    if (!parse_settings(argc, argv, s)) return 64;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    auto elapsed = [start] { return fuzz_seconds_since(start); };
    uint64_t done = 0, failures = 0, next = s.first;
    for (;;) {
        std::vector<Case> batch;
        if (s.one_case) {
            batch.push_back(make_case(0, s.the_case_seed));
        } else {
            uint64_t end = s.first + s.cases;
            if (s.cases && next >= end) break;
            if (s.seconds > 0 && elapsed() >= s.seconds) break;
            for (unsigned i = 0; i < s.batch && (!s.cases || next < end); i++, next++)
                batch.push_back(make_case(next, case_seed(s.seed, next)));
        }
        int f = run_batch(s, batch);
        if (f < 0) return 1;
        failures += (uint64_t)f;
        done += batch.size();
        if (s.one_case) break;
    }
    if (s.own_work && failures == 0) run_command("rm -rf " + shell_quote(s.work));
    printf("DOSBox agreement fuzz: seed %llu, %llu cases in %.1f s, %llu disagreements\n",
           (unsigned long long)s.seed, (unsigned long long)done, elapsed(),
           (unsigned long long)failures);
    return failures ? 1 : 0;
}
