// banktest-diagnosis-grader: runs a sample of random fault scenarios
// through the whole program, grades each report and prints the tallies
// by class; --check grades known scenarios and planted reports to show
// that the grading works (what ./test runs).
//
//   banktest-diagnosis-grader [--seed S] [--count N] [--jobs J] [--show]
//   banktest-diagnosis-grader [--seed S] --index I     one scenario of the sample, graded
//   banktest-diagnosis-grader --check [--jobs J]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "bench/cli/fault_words.h"
#include "tools/grader/grader.h"

namespace {

const char* const VERDICTS[] = {"right", "misleading", "passed", "refused"};

// A scenario to grade, and the report to grade in place of the one its
// run prints ("" for its own).
struct Task {
    GraderScenario s;
    std::string planted;
};

struct Graded {
    size_t index;
    std::string klass;
    int verdict;  // a GraderVerdict, or -1 when the grader could not run it
    int how;      // a GraderHow
    std::string why;
    std::string command;
};

// Grades one scenario: its run, then the grading (with the runs that takes).
Graded grade_one(size_t index, const Task& task) {
    const GraderScenario& s = task.s;
    Graded g = {index, s.klass, -1, HOW_OTHER, "", grader_command(s)};
    GraderRun run = grader_run(grader_words(s));
    if (!run.ok) {
        g.why = run.error;
        return g;
    }
    if (!task.planted.empty()) {
        run.output = task.planted;
        // A planted frame test's line is what an exit 3 prints.
        run.exit_code = task.planted.rfind("Frame test:", 0) == 0 ? 3 : 1;
    }
    GraderGrade grade = grader_grade(s, run);
    g.verdict = grade.verdict;
    g.how = grade.how;
    g.why = grade.why;
    if (grade.why.rfind("grader: ", 0) == 0) g.verdict = -1;
    return g;
}

// One line per graded scenario, tabs between the fields, no tab or line
// end inside them.
std::string record(const Graded& g) {
    auto clean = [](std::string text) {
        for (char& c : text)
            if (c == '\t' || c == '\n') c = ' ';
        return text;
    };
    return std::to_string(g.index) + "\t" + clean(g.klass) + "\t" + std::to_string(g.verdict) +
           "\t" + std::to_string(g.how) + "\t" + clean(g.why) + "\t" + clean(g.command) + "\n";
}

bool parse_record(const std::string& line, Graded& g) {
    std::vector<std::string> f;
    size_t start = 0;
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
        f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    if (f.size() != 6) return false;
    g = {std::stoul(f[0]), f[1], std::stoi(f[2]), std::stoi(f[3]), f[4], f[5]};
    return true;
}

// Grades `scenarios` in `jobs` processes of this program (each run is the
// whole bench in one process: its devices are globals), in order.
std::vector<Graded> grade_all(const std::vector<Task>& scenarios, int jobs) {
    int fds[2];
    if (pipe(fds) != 0) {
        perror("pipe");
        exit(2);
    }
    std::vector<pid_t> children;
    for (int job = 0; job < jobs; job++) {
        fflush(stdout);
        pid_t pid = fork();
        if (pid < 0) {
            perror("fork");
            exit(2);
        }
        if (pid == 0) {
            close(fds[0]);
            for (size_t i = job; i < scenarios.size(); i += jobs) {
                std::string line = record(grade_one(i, scenarios[i]));
                // Lines are shorter than PIPE_BUF: each write is whole.
                if (write(fds[1], line.data(), line.size()) != (ssize_t)line.size()) _exit(2);
            }
            _exit(0);
        }
        children.push_back(pid);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    close(fds[0]);
    bool failed = false;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    std::vector<Graded> graded(scenarios.size());
    std::vector<bool> seen(scenarios.size(), false);
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        Graded g;
        if (parse_record(text.substr(start, end - start), g) && g.index < graded.size()) {
            graded[g.index] = g;
            seen[g.index] = true;
        }
    }
    for (size_t i = 0; i < seen.size(); i++) {
        if (seen[i]) continue;
        failed = true;
        graded[i] = {i, scenarios[i].s.klass, -1, HOW_OTHER, "no grade: its process ended", ""};
    }
    if (failed) fprintf(stderr, "diagnosis grader: a grading process failed\n");
    return graded;
}

// "97%" of `part` in `whole`, "-" when there is none.
std::string share(int part, int whole) {
    return whole ? std::to_string((part * 100 + whole / 2) / whole) + "%" : "-";
}

// The tallies by class, and the misleading ones by why; `seen` is the share
// of right reports among the scenarios whose fault showed in a read (a
// pass of a fault no read could show is right, but tells nothing). Returns
// the number the grader could not grade.
int print_tallies(const std::vector<Graded>& graded) {
    printf("%-42s %6s %11s %7s %8s %6s %6s\n", "class", "right", "misleading", "passed", "refused",
           "total", "seen");
    int all[4] = {}, all_unseen = 0, errors = 0, how[GRADER_HOWS] = {};
    for (int c = 0; c < GRADER_CLASS_COUNT; c++) {
        int n[4] = {}, total = 0, unseen = 0;
        for (const Graded& g : graded) {
            if (g.klass != GRADER_CLASSES[c] || g.verdict < 0) continue;
            n[g.verdict]++;
            total++;
            unseen += g.how == HOW_UNSEEN;
        }
        if (!total) continue;
        printf("%-42s %6d %11d %7d %8d %6d %6s\n", GRADER_CLASSES[c], n[0], n[1], n[2], n[3], total,
               share(n[0] - unseen, total - unseen).c_str());
        for (int v = 0; v < 4; v++) all[v] += n[v];
        all_unseen += unseen;
    }
    for (const Graded& g : graded) {
        errors += g.verdict < 0;
        if (g.verdict >= 0) how[g.how]++;
    }
    int total = all[0] + all[1] + all[2] + all[3];
    printf("%-42s %6d %11d %7d %8d %6d %6s\n", "all", all[0], all[1], all[2], all[3], total,
           share(all[0] - all_unseen, total - all_unseen).c_str());
    printf(
        "right: %d name the injected parts first, %d a set that reads the same on every cycle, "
        "%d pass a fault that never showed in a read\n",
        how[HOW_NAMED], how[HOW_SAME_READS], how[HOW_UNSEEN]);
    printf(
        "misleading: %d name a wrong part first (%d of them name the injected part after "
        "\", or\"), %d the right part with the wrong kind, %d only some of the faults, %d more "
        "faults than were injected\n",
        how[HOW_WRONG_PART] + how[HOW_AS_ALTERNATIVE], how[HOW_AS_ALTERNATIVE], how[HOW_WRONG_KIND],
        how[HOW_ONE_OF_TWO], how[HOW_MORE_FAULTS]);
    if (errors) printf("not graded (the grader could not run them): %d\n", errors);
    return errors;
}

void print_each(const std::vector<Graded>& graded) {
    for (const Graded& g : graded)
        printf("#%zu [%s] %s: %s\n    %s\n", g.index, g.klass.c_str(),
               g.verdict < 0 ? "NOT GRADED" : VERDICTS[g.verdict], g.why.c_str(),
               g.command.c_str());
}

// --check: scenarios whose grade is known whatever the diagnosis does
// (a chip or line every version names, a fault the bus never shows, a
// fault the test cannot see, a board the frame test cannot find), planted
// reports of a known grade, the runs' determinism, then a small fixed
// sample (one scenario of each class), which must grade without error.
int check(int jobs) {
    int failures = 0;
    auto expect = [&](const std::string& what, bool ok) {
        printf("%s: %s\n", ok ? "ok" : "FAIL", what.c_str());
        failures += !ok;
    };
    auto scenario = [](std::vector<std::string> faults) {
        return GraderScenario{"check", {"--card", "banks=0x0F"}, faults, {"/R:1"}};
    };
    static const char FLOATS[] = "reads always 0xFF: bank not driven, bus floats high.";
    // A planted report: one bank block with `diagnosis`.
    auto planted = [](int bank, const char* diagnosis) {
        char head[160];
        snprintf(head, sizeof head,
                 "Bank %d  U%d  512K : 1000 errors\n  first: page %d  off 0x0000  wrote 0x00  "
                 "read 0xFF   (AND=0xFF OR=0xFF bad=0xFF)\n",
                 bank, bank + 2, bank * 32);
        return std::string(head) + "  -> " + diagnosis + "\n\n";
    };
    const struct {
        Task task;
        GraderVerdict verdict;
        GraderHow how;
        const char* what;
    } KNOWN[] = {
        {{scenario({"--fault", "2:float"}), ""},
         GRADE_RIGHT,
         HOW_NAMED,
         "a chip that does not drive is named"},
        {{scenario({"--card-fault", "data-bit:1:high"}), ""},
         GRADE_RIGHT,
         HOW_NAMED,
         "a shared data line stuck is named on a card line"},
        {{scenario({"--card-fault", "reg-bit:hw:0:high"}), ""},
         GRADE_RIGHT,
         HOW_UNSEEN,
         "a register bit stuck at what it reads anyway reads as a healthy card and passes"},
        {{scenario({"--card-fault", "reg-bit:hw:0:low"}), ""},
         GRADE_PASSED,
         HOW_OTHER,
         "a hardware version bit stuck passes, though it reads differently"},
        {{GraderScenario{"check", {"--card", "banks=0x01"}, {"--fault", "0:float"}, {"/R:1"}}, ""},
         GRADE_RIGHT,
         HOW_NAMED,
         "bank 0 alone not driven ends at the frame test, whose line names U2 first"},
        {{GraderScenario{"check", {"--card", "banks=0x01"}, {"--fault", "0:float"}, {"/R:1"}},
          "Frame test: 0xD000 nothing answers; 0xE000 nothing answers. No bank answers: the page "
          "register's bank bits or the CE decoder, then DIP5/DIP6.\n"},
         GRADE_MISLEADING,
         HOW_WRONG_PART,
         "a planted frame test's line naming the page register for a chip that does not drive"},
        {{GraderScenario{
              "check", {"--card", "banks=0x01"}, {"--card-fault", "page-bit:5:high"}, {"/R:1"}},
          "Frame test: 0xD000 nothing answers; 0xE000 nothing answers. No bank answers: the page "
          "register's bank bits or the CE decoder, then DIP5/DIP6.\n"},
         GRADE_RIGHT,
         HOW_NAMED,
         "a planted frame test's line naming the page register's bank bits for one of them"},
        {{scenario({"--fault", "2:float"}), planted(3, FLOATS)},
         GRADE_MISLEADING,
         HOW_WRONG_PART,
         "a planted report naming a healthy chip"},
        {{scenario({"--fault", "2:float"}), planted(2, "reads always 0x00: bus held low.")},
         GRADE_MISLEADING,
         HOW_WRONG_KIND,
         "a planted report naming the chip with the wrong kind"},
        {{scenario({"--fault", "3:stuck-high:0xFF"}), planted(3, FLOATS)},
         GRADE_RIGHT,
         HOW_SAME_READS,
         "a planted report naming another fault that reads the same on every cycle"},
        {{scenario({"--fault", "3:stuck-high:0xFF", "--fault", "1:dead"}),
          planted(1, "reads always 0x00: bus held low / dead bank.") + planted(3, FLOATS)},
         GRADE_RIGHT,
         HOW_SAME_READS,
         "a planted report naming one fault right and, for the other, one that reads the same "
         "with the first in place"},
        {{scenario({"--fault", "2:float", "--fault", "1:retention:0x100:600000"}),
          planted(2, FLOATS)},
         GRADE_RIGHT,
         HOW_NAMED,
         "a planted report naming one of two faults where the other never reached the bus"},
        {{scenario({"--fault", "0:stuck-high:0x01"}),
          "Card: D0 stuck high on every bank: the shared data bus, not a chip.\n"},
         GRADE_MISLEADING,
         HOW_WRONG_PART,
         "a planted shared line for one chip's pin (the other banks read right)"},
        {{scenario({"--card-fault", "page-bridge:5:7:or"}),
          planted(1, FLOATS) + planted(3, FLOATS)},
         GRADE_MISLEADING,
         HOW_MORE_FAULTS,
         "a planted report naming two chips where one page-register bridge reads the same"},
        {{scenario({"--fault", "2:addr:9@pages=890-980"}),
          planted(2, "A9 stuck or open on U4 only.")},
         GRADE_MISLEADING,
         HOW_WRONG_KIND,
         "a planted report naming a fault that came and went without a window"},
        {{scenario({"--fault", "2:addr:9@pages=890-980"}),
          planted(2, "A9 stuck or open on U4 only, intermittent: run 1, pages 90-95.")},
         GRADE_RIGHT,
         HOW_NAMED,
         "the same, named intermittent"},
        {{scenario({"--fault", "1:dead", "--card-fault", "data-bit:3:low"}),
          "Card: D3 stuck low on every bank: the shared data bus, not a chip.\n"},
         GRADE_MISLEADING,
         HOW_ONE_OF_TWO,
         "a planted report naming one of two faults"},
    };
    // Every kind of the fault tables, each variant, has its parts here: a
    // kind added to a table fails this until the grader knows what a right
    // report names for it.
    for (BenchFaultGroup group : {BENCH_CHIP_FAULTS, BENCH_BOARD_FAULTS}) {
        std::vector<BenchFaultForm> forms = bench_fault_forms(group);
        for (size_t row = 0; row < forms.size(); row++) {
            for (size_t v = 0; v < std::max<size_t>(1, forms[row].variants.size()); v++) {
                std::string word = bench_fault_word(
                    group, row, v, [](FaultArg, uint64_t below) { return below / 2; });
                bool chip = group == BENCH_CHIP_FAULTS;
                GraderScenario s =
                    scenario({chip ? "--fault" : "--card-fault", chip ? "0:" + word : word});
                std::vector<GraderTruth> truth;
                std::string error;
                if (!grader_truth(s, truth, error) || truth.size() != 1 || truth[0].parts.empty())
                    expect("the grader knows the parts of '" + word + "': " + error, false);
            }
        }
    }
    std::vector<Task> tasks;
    for (const auto& k : KNOWN) tasks.push_back(k.task);
    size_t known = tasks.size();
    for (int i = 0; i < GRADER_CLASS_COUNT; i++) tasks.push_back({grader_scenario(1, i), ""});
    std::vector<Graded> graded = grade_all(tasks, jobs);
    for (size_t i = 0; i < known; i++) {
        const Graded& g = graded[i];
        std::string got = g.verdict < 0 ? "not graded" : VERDICTS[g.verdict];
        expect(std::string(KNOWN[i].what) + " (" + got + ": " + g.why + ")",
               g.verdict == KNOWN[i].verdict && g.how == KNOWN[i].how);
    }
    GraderScenario two = {"check", {"--card", "banks=0x03"}, {"--fault", "1:dead"}, {"/R:1"}};
    // The healthy run measured against the faulty one stops where they part;
    // the run after it reads as the first did.
    GraderRun a = grader_run(grader_words(two));
    GraderRun healthy = grader_run(grader_words_with(two, {}), &a);
    GraderRun b = grader_run(grader_words(two), &a);
    expect("a run's reads are the same each time, and differ from a healthy card's",
           a.ok && b.ok && a.reads > 100000 && grader_same_reads(a, b) && healthy.differs &&
               !grader_same_reads(a, healthy));
    // A fault that came and went in run 2 of 3: the runs of a healthy run's
    // page-register writes, and a planted window of the right run and one
    // of another.
    GraderScenario three = {"check", {"--card", "banks=0x0F"}, {}, {"/R:3"}};
    GraderRun three_runs = grader_run(grader_words(three));
    std::vector<int> runs = grader_page_runs(three_runs.pages);
    // Each run of four banks is 40 half passes: 5 passes of 32 pages
    // written and 32 read a bank.
    size_t pass_start = 0;
    int half_passes[4] = {};
    const std::vector<uint8_t>& pages = three_runs.pages;
    for (size_t i = 0; i + 32 <= pages.size(); i++) {
        bool half_pass = pages[i] % 32 == 0;
        for (size_t k = 1; half_pass && k < 32; k++) half_pass = pages[i + k] == pages[i] + k;
        if (half_pass && runs[i] >= 1 && runs[i] <= 3) half_passes[runs[i]]++;
        if (half_pass && !pass_start && runs[i] == 2 && pages[i] == 64) pass_start = i + 1;
    }
    bool runs_found = three_runs.ok && *std::max_element(runs.begin(), runs.end()) == 3 &&
                      half_passes[1] == 40 && half_passes[2] == 40 && half_passes[3] == 40;
    expect("a healthy run of /R:3 is told into three runs of its bank tests", runs_found);
    std::string window = "2:stuck-high:0x08@pages=" + std::to_string(pass_start) + "-" +
                         std::to_string(pass_start + 63);
    GraderScenario in_run_2 = {"check", {"--card", "banks=0x0F"}, {"--fault", window}, {"/R:3"}};
    auto planted_window = [](int run) {
        return "Bank 2  U4  1.5M : 524288 errors\n  first: page 64  off 0x0000  wrote 0x00  read "
               "0x08   (AND=0x08 OR=0x08 bad=0x08)\n  -> intermittent: D3 stuck high on U4; in "
               "run " +
               std::to_string(run) + ", 0x00 pass, pages 64-95.\n\n";
    };
    // The shared line for the same pages: while one bank's pass runs it
    // reads as that chip's pin.
    GraderScenario shared_in_run_2 = {
        "check",
        {"--card", "banks=0x0F"},
        {"--card-fault", "data-bit:3:high@pages=" + std::to_string(pass_start) + "-" +
                             std::to_string(pass_start + 63)},
        {"/R:3"}};
    std::vector<Task> window_tasks = {{in_run_2, planted_window(2)},
                                      {in_run_2, planted_window(1)},
                                      {shared_in_run_2, planted_window(2)}};
    std::vector<Graded> window_graded = grade_all(window_tasks, jobs);
    expect("a planted window in the run it came in (" + window_graded[0].why + ")",
           window_graded[0].verdict == GRADE_RIGHT);
    expect("a planted window in another run (" + window_graded[1].why + ")",
           window_graded[1].verdict == GRADE_MISLEADING && window_graded[1].how == HOW_WRONG_KIND);
    expect("a planted chip's pin for a shared line's window in one bank's pass (" +
               window_graded[2].why + ")",
           window_graded[2].verdict == GRADE_RIGHT && window_graded[2].how == HOW_SAME_READS);
    std::vector<Graded> sample(graded.begin() + known, graded.end());
    printf("\nthe first %zu scenarios of seed 1:\n", sample.size());
    int errors = print_tallies(sample);
    if (errors) print_each(sample);
    expect("every scenario of the sample graded", errors == 0);
    return failures ? 1 : 0;
}

bool number_arg(int& i, int argc, char** argv, unsigned long long& out) {
    if (i + 1 >= argc) return false;
    char* end = nullptr;
    out = strtoull(argv[++i], &end, 0);
    return *argv[i] && !*end;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long seed = 1, count = 300, jobs = std::thread::hardware_concurrency();
    unsigned long long index = 0;
    bool show = false, checking = false, one = false;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        bool ok = true;
        if (a == "--seed")
            ok = number_arg(i, argc, argv, seed);
        else if (a == "--count")
            ok = number_arg(i, argc, argv, count);
        else if (a == "--jobs")
            ok = number_arg(i, argc, argv, jobs) && jobs > 0 && jobs <= 256;
        else if (a == "--index")
            ok = one = number_arg(i, argc, argv, index);
        else if (a == "--show")
            show = true;
        else if (a == "--check")
            checking = true;
        else
            ok = false;
        if (!ok) {
            fprintf(stderr,
                    "usage: %s [--seed S] [--count N] [--jobs J] [--show]\n"
                    "       %s [--seed S] --index I\n"
                    "       %s --check [--jobs J]\n",
                    argv[0], argv[0], argv[0]);
            return 64;
        }
    }
    if (jobs == 0) jobs = 4;
    if (checking) return check((int)jobs);
    if (one) {
        Graded g = grade_one(index, {grader_scenario(seed, index), ""});
        print_each({g});
        return g.verdict < 0 ? 1 : 0;
    }
    std::vector<Task> scenarios;
    for (unsigned long long i = 0; i < count; i++)
        scenarios.push_back({grader_scenario(seed, i), ""});
    printf("diagnosis grader: seed %llu, %llu scenarios (native build)\n", seed, count);
    std::vector<Graded> graded = grade_all(scenarios, (int)jobs);
    if (show) print_each(graded);
    int errors = print_tallies(graded);
    return errors ? 1 : 0;
}
