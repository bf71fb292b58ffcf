// The bench: runs BANKTEST on the simulated PC and reports how it ended.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "bench/cli/option_text.h"
#include "bench/cli/options.h"
#include "bench/cli/program_file.h"
#include "bench/dos/dos_runner.h"
#include "bench/modules/load.h"
#include "bench/output/error_map.h"
#include "bench/output/results.h"
#include "bench/machine/machine.h"
#include "bench/run/session.h"

static void print_phase(const char* name, const DosPhaseCounts& p) {
    if (p.steps == 0) {
        fprintf(stderr, "bench: %s phase: no healthy page step\n", name);
        return;
    }
    fprintf(stderr,
            "bench: %s phase: %.3f instructions per byte in the loop, %.3f per byte over the "
            "whole page step (%llu steps)\n",
            name, (double)p.loop_instructions / p.loop_bytes,
            (double)p.step_instructions / p.step_bytes, (unsigned long long)p.steps);
    // Besides their frame accesses, the steps that did not draw the panel
    // and those that did.
    uint64_t plain = p.steps - p.drawn_steps;
    uint64_t besides = p.step_instructions - p.loop_instructions;
    const struct {
        const char* which;
        uint64_t steps, instructions, bytes, ports, video, interrupts;
    } kinds[2] = {{"without drawing", plain, besides - p.drawn_instructions,
                   p.besides_bytes - p.drawn_bytes, p.port_cycles - p.drawn_port_cycles,
                   p.video_cycles - p.drawn_video_cycles, p.interrupts - p.drawn_interrupts},
                  {"drawing", p.drawn_steps, p.drawn_instructions, p.drawn_bytes,
                   p.drawn_port_cycles, p.drawn_video_cycles, p.drawn_interrupts}};
    for (const auto& k : kinds) {
        if (!k.steps) continue;
        double n = (double)k.steps;
        fprintf(stderr,
                "bench: %s phase, a step %s, besides its frame accesses: %.1f instructions "
                "(%.1f bytes), %.1f port cycles, %.1f video cycles, %.2f software interrupts "
                "(%llu steps)\n",
                name, k.which, (double)k.instructions / n, (double)k.bytes / n, (double)k.ports / n,
                (double)k.video / n, (double)k.interrupts / n, (unsigned long long)k.steps);
    }
}

static void print_instruction_counts() {
    const DosRunStats& stats = bench_dos_loaded_stats();
    fprintf(stderr, "bench: %llu instructions\n", (unsigned long long)stats.instructions);
    print_phase("write", stats.write_phase);
    print_phase("verify", stats.verify_phase);
    // A step of the march: a frame access is a "byte" of its loop here.
    if (stats.march_phase.steps) print_phase("march", stats.march_phase);
}

// A closed standard stream would be the first free descriptor, and the next
// file the bench opens would take its place: the program's report would go
// into a screenshot. /dev/null opened for reading holds the place, and
// every write to it still fails.
static void hold_standard_descriptors() {
    for (int fd = 0; fd <= 2; fd++)
        if (fcntl(fd, F_GETFD) == -1) open("/dev/null", fd == 0 ? O_RDWR : O_RDONLY);
}

// Help and version text; false when standard output cannot take it.
static bool print_text(const char* text) {
    fputs(text, stdout);
    if (fflush(stdout) == 0 && !ferror(stdout)) return true;
    perror("bench: cannot write standard output");
    return false;
}

static void print_summary(const BenchOutcome& out) {
    std::string line = out.outcome;
    if (!out.detail.empty()) line += ": " + out.detail;
    if (out.total_errors >= 0)
        line += (out.detail.empty() ? ": " : "; ") + std::to_string(out.total_errors) +
                (out.total_errors == 1 ? " error in all" : " errors in all");
    std::string tail;
    if (!out.counts.exact)
        tail +=
            "; frame reads of healthy pages not counted as bus cycles (--uncounted-frame-reads)";
    if (!out.wait_ended_by.empty()) tail += "; " + out.wait_ended_by;
    if (!out.shots.empty()) tail += "; " + out.shots;
    if (!out.faults_never_active.empty()) {
        tail += "; faults never active:";
        for (const std::string& f : out.faults_never_active) tail += " " + f;
        tail += " (" + std::to_string(out.counts.page_writes) + " page writes in all)";
    }
    if (!out.keys_not_pressed.empty()) {
        tail += "; keys not pressed:";
        for (const std::string& k : out.keys_not_pressed) tail += " " + k;
        tail += " (" + std::to_string(out.counts.page_writes) + " page writes, " +
                (out.program_status >= 0 ? "the program ended" : "the run ended") + " first)";
    }
    fprintf(stderr, "bench: exit %d (%s), %.2f s%s\n", out.exit_status, line.c_str(), out.seconds,
            tail.c_str());
}

// A refused command line runs nothing and writes nothing: an older
// results file of the same name is not this run's. A parse that stopped
// before --results still names the file from the words.
static void say_nothing_written(const BenchOptions& options, int argc, char** argv) {
    std::string path = options.results_path;
    for (int i = 1; i < argc && path.empty(); i++) {
        std::string word = argv[i];
        if (word == "--") break;
        if (word == "--results" && i + 1 < argc) path = argv[i + 1];
        if (word.rfind("--results=", 0) == 0) path = word.substr(10);
    }
    if (path.empty()) return;
    fprintf(stderr, "bench: nothing was run; '%s' is left as it was\n",
            bench_printable(path).c_str());
}

// A picture of where the wrong bytes lie, for a run that tested banks.
static void write_error_map(const BenchOptions& options, BenchOutcome& out) {
    std::string error;
    if (bench_error_map_write(options.error_map_path, options, out, error)) return;
    fprintf(stderr, "bench: cannot write the error map: %s\n", error.c_str());
    out.not_written.push_back("error map " + options.error_map_path);
}

int main(int argc, char** argv) {
    hold_standard_descriptors();
    // A reader that goes away is a write error of standard output, the same
    // for the native and the DOS program, not a silent end of the bench;
    // a write past the file size limit (ulimit -f) is one of that file.
    signal(SIGPIPE, SIG_IGN);
    signal(SIGXFSZ, SIG_IGN);
    BenchOptions options;
    std::string error;
    if (!bench_parse_options(argc, argv, options, error) || !bench_machine_check(options, error)) {
        fprintf(stderr, "bench: %s\nTry './run --help'.\n", bench_printable(error).c_str());
        say_nothing_written(options, argc, argv);
        return BENCH_EXIT_USAGE;
    }
    for (const std::string& note : options.notes)
        fprintf(stderr, "bench: note: %s\n", bench_printable(note).c_str());
    if (options.help) return print_text(bench_usage()) ? 0 : BENCH_EXIT_SOFTWARE;
    if (options.version)
        return print_text("banktest-bench " BENCH_VERSION "\n") ? 0 : BENCH_EXIT_SOFTWARE;
    if (options.dos && !bench_program_file_check(options.dos_file, error)) {
        fprintf(stderr, "bench: '%s': cannot read the DOS program (%s)\n",
                bench_printable(options.dos_file).c_str(), error.c_str());
        say_nothing_written(options, argc, argv);
        return BENCH_EXIT_USAGE;
    }
    BenchOutcome out = bench_session_run(options);
    // Only the runner knows whether it read some frame pages as plain memory.
    if (options.dos && bench_dos_loaded_stats().frame_reads_uncounted) out.counts.exact = false;
    if (options.dos && options.count_instructions) print_instruction_counts();
    // A refused output path is the one 64 of the bench's own that gets here;
    // a program's own 64 has its results file.
    bool refused = out.exit_status == BENCH_EXIT_USAGE && out.program_status < 0;
    if (refused) say_nothing_written(options, argc, argv);
    if (!refused && !options.error_map_path.empty()) write_error_map(options, out);
    if (!refused && !options.results_path.empty()) {
        // The results name the outputs that were not written before them;
        // a results file that cannot be written can only be named here.
        BenchOutcome said = out;
        bench_session_mark_not_written(said);
        if (!bench_results_write(options.results_path, options, said, error)) {
            fprintf(stderr, "bench: cannot write the results: %s\n", error.c_str());
            out.not_written.push_back("results file " + options.results_path);
        }
    }
    bench_session_mark_not_written(out);
    print_summary(out);
    return out.exit_status;
}
