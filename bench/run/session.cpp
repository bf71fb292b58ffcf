// A bench run: checks the output paths, decides window or headless, wires
// the bench's hooks into the simulated PC (key polls, key waits, page
// writes, frame pacing, standard output), runs the program and collects
// the outcome.
#include "bench/run/session.h"

#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "bench/cli/exit_codes.h"
#include "bench/cli/number.h"
#include "bench/cli/option_text.h"
#include "bench/cli/program_file.h"
#include "bench/dos/dos_runner.h"
#include "bench/machine/activity.h"
#include "bench/machine/bus_speed.h"
#include "bench/machine/frame_watch.h"
#include "bench/machine/key_wait.h"
#include "bench/machine/machine.h"
#include "bench/machine/signals.h"
#include "bench/machine/time_limit.h"
#include "bench/output/output_file.h"
#include "bench/output/report_text.h"
#include "bench/output/shots.h"
#include "bench/window/window.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"

namespace {

// The bench's own standard output while the program runs, and the first
// error a write to it gave (0: none).
FILE* host_stdout;
int stdout_errno;

// BANKTEST empties the keyboard buffer at its first look at the keyboard,
// as its test starts: scripted keys due by then are held for the next
// poll, so that they act on the test instead of being dropped unseen.
bool first_poll_seen;
bool hold_scripted_keys;

// The keys of --keys KEY@result, pressed at the first key wait.
const std::vector<SimScriptedKey>* result_keys;
bool result_keys_pressed;

bool display_available() {
    const char* x = getenv("DISPLAY");
    const char* wayland = getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

bool open_window() {
    std::string error;
    if (bench_window_open(error)) return true;
    fprintf(stderr, "bench: no window (%s); running headless\n", error.c_str());
    return false;
}

const char OUTPUT_ERROR[] = "cannot write standard output: ";

// A write error of standard output ends the run. A DOS program's output
// comes through int 21h, where the runner turns the error into the end of
// the run at the program's address; the native program's comes through the
// C library's stream, which no exception may cross, so its run ends at the
// program's next key poll.
bool stop_at_output_error;

void pass_output_on(const char* data, size_t length) {
    if (fwrite(data, 1, length, host_stdout) != length && !stdout_errno)
        stdout_errno = errno ? errno : EIO;
    if (stdout_errno && stop_at_output_error)
        throw SimError(OUTPUT_ERROR + std::string(strerror(stdout_errno)));
}

// The native program prints through the C library's stdout: for the run it
// is a stream into the DOS console, as the .COM's int 21h output is, so
// that the bench sees what either printed.
ssize_t console_write(void*, const char* data, size_t length) {
    simcon_write(data, length);
    return (ssize_t)length;
}

void press_result_keys() {
    result_keys_pressed = true;
    for (const SimScriptedKey& k : *result_keys)
        for (int i = 0; i < k.count; i++) simcon_push_key(k.codes[i]);
}

// The native program's time limit ends the run at its next key poll; a
// DOS run's watchdog stops the CPU itself.
void check_time_limit(bool dos) {
    if (dos || !bench_time_limit_passed()) return;
    char text[96];
    snprintf(text, sizeof text, "the program ran past the time limit of %.0f s",
             bench_time_limit_seconds());
    throw DosLimit(text);
}

void wire_hooks(bool windowed, bool dos) {
    stop_at_output_error = dos;
    if (bench_shots_want_pages()) simcard.on_page_write = bench_shots_at_pages;
    simcon.on_output = pass_output_on;
    first_poll_seen = hold_scripted_keys = false;
    simcon.page_writes = [] {
        if (!hold_scripted_keys) return simcard.page_writes;
        hold_scripted_keys = false;
        return (uint64_t)0;
    };
    simcon.on_poll = [windowed, dos] {
        hold_scripted_keys = !first_poll_seen;
        first_poll_seen = true;
        bench_signals_check();
        check_time_limit(dos);
        if (stdout_errno) throw SimError(OUTPUT_ERROR + std::string(strerror(stdout_errno)));
        bench_activity_tick();
        if (windowed) bench_window_pump();
    };
    simcon.on_wait = [windowed] {
        bench_shots_at_wait();
        bench_activity_stop();
        if (!result_keys_pressed && !result_keys->empty()) {
            press_result_keys();
            return;
        }
        if (!windowed) return;
        bench_time_limit_set_waiting(true);
        struct Done {
            ~Done() { bench_time_limit_set_waiting(false); }
        } done;
        fprintf(stderr, "bench: press a key in the window to end the result screen\n");
        bench_window_wait_key();
    };
}

bool outputs_writable(const std::vector<BenchShot>& shots, const BenchOptions& options) {
    std::vector<std::string> paths;
    for (const BenchShot& s : shots) paths.push_back(s.path);
    if (!options.results_path.empty()) paths.push_back(options.results_path);
    if (!options.error_map_path.empty()) paths.push_back(options.error_map_path);
    for (size_t i = 0; i < paths.size(); i++)
        for (size_t j = i + 1; j < paths.size(); j++)
            if (bench_output_same_file(paths[i], paths[j])) {
                fprintf(stderr, "bench: '%s' and '%s': one file named twice (each output once)\n",
                        bench_printable(paths[i]).c_str(), bench_printable(paths[j]).c_str());
                return false;
            }
    // An output written over the DOS program would lose the program.
    for (const std::string& path : paths)
        if (options.dos && bench_output_same_file(path, options.dos_file)) {
            fprintf(stderr,
                    "bench: '%s' and '%s': one file named twice (an output is not the DOS "
                    "program)\n",
                    bench_printable(options.dos_file).c_str(), bench_printable(path).c_str());
            return false;
        }
    for (const std::string& path : paths) {
        std::string error;
        if (!bench_output_check(path, error)) {
            fprintf(stderr, "bench: '%s': cannot be written (%s)\n", bench_printable(path).c_str(),
                    bench_printable(error).c_str());
            return false;
        }
    }
    return true;
}

int run_program(const BenchOptions& options) {
    if (options.dos) return bench_run_dos(options);
    cookie_io_functions_t io = {nullptr, console_write, nullptr, nullptr};
    FILE* console = fopencookie(nullptr, "w", io);
    if (!console) throw SimError(std::string("cannot catch standard output: ") + strerror(errno));
    stdout = console;
    struct Restore {
        FILE* console;
        ~Restore() {
            fclose(console);
            stdout = host_stdout;
        }
    } restore{console};
    int code = bench_run_native(options);
    fflush(console);
    return code;
}

BenchCounts count_cycles() {
    BenchCounts c = {};
    c.exact = true;  // the bench's main says otherwise after a DOS run that counted less
    c.bus_cycles = simbus.cycles;
    c.port_cycles = simbus.port_cycles;
    if (simcard.cfg.present) {
        c.card_port_reads = simbus_port_range_reads(simcard.cfg.base, SIMCARD_REGS);
        c.card_port_writes = simbus_port_range_writes(simcard.cfg.base, SIMCARD_REGS);
    }
    if (simcard.cfg.present && simcard.cfg.frame_seg) {
        c.frame_reads = simbus_seg_reads(simcard.cfg.frame_seg);
        c.frame_writes = simbus_seg_writes(simcard.cfg.frame_seg);
    }
    for (uint16_t seg = 0xA000; seg < 0xC000; seg += 0x400) {
        c.video_reads += simbus_seg_reads(seg);
        c.video_writes += simbus_seg_writes(seg);
    }
    c.page_writes = simcard.page_writes;
    return c;
}

// Whether the program is BANKTEST: the native build, or a .COM with the
// same bytes as the build's own BANKTEST.EXE, by whatever path or name.
bool runs_banktest(const BenchOptions& options) {
    return !options.dos || bench_program_same_bytes(options.dos_file, BENCH_BANKTEST_EXE);
}

// The delayed faults whose first page-register write never came, by the
// words that asked for them.
std::vector<std::string> faults_never_active(const BenchOptions& options) {
    std::vector<std::string> words;
    const SimCardConfig& card = options.card;
    uint64_t pages = simcard.page_writes;
    for (const std::string& word : options.fault_words) {
        uint64_t bank = 0;
        if (!bench_parse_number(word.substr(0, word.find(':')), SIMCARD_BANKS - 1, bank)) continue;
        const SimFault& f = card.faults[bank];
        if (f.kind != SIM_FAULT_NONE && f.at_pages > pages) words.push_back(word);
    }
    // One board fault for each --card-fault word, in the order given.
    for (size_t i = 0; i < options.card_fault_words.size() && i < SIMCARD_BOARD_FAULTS; i++) {
        const SimBoardFault& f = card.board_faults[i];
        if (f.kind != SIM_BOARD_NONE && f.at_pages > pages)
            words.push_back(options.card_fault_words[i]);
    }
    return words;
}

// Where a headless run's picture goes when none is named: beside the
// results file when there is one (r.json: r.png), so that runs side by side
// keep their own, else beside the bench.
std::string implicit_screenshot_path(const BenchOptions& options) {
    if (options.results_path.empty()) return bench_default_screenshot_path();
    return options.results_path.substr(0, options.results_path.size() - 5) + ".png";
}

std::vector<std::string> keys_not_pressed(const BenchOptions& options) {
    std::vector<std::string> words;
    for (size_t i = simcon.script_next; i < options.key_words.size(); i++)
        words.push_back(options.key_words[i]);
    if (!result_keys_pressed)
        words.insert(words.end(), options.result_key_words.begin(), options.result_key_words.end());
    return words;
}

std::string utc_now() {
    time_t now = time(nullptr);
    struct tm utc;
    char text[32] = "";
    if (gmtime_r(&now, &utc)) strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

}  // namespace

void bench_session_mark_not_written(BenchOutcome& out) {
    if (out.not_written.empty()) return;
    std::string ended = out.program_status >= 0
                            ? "the program ended with " + std::to_string(out.program_status) +
                                  " (" + out.outcome + ")"
                            : "the run ended: " + out.outcome;
    if (out.program_status < 0 && !out.detail.empty() && out.outcome != "bench error")
        ended += ": " + out.detail;
    std::string list;
    for (const std::string& o : out.not_written) list += (list.empty() ? "" : ", ") + o;
    std::string before =
        out.outcome == "bench error" && !out.detail.empty() ? out.detail + "; " : "";
    out.detail = before + "not written: " + list;
    if (out.outcome != "bench error") out.detail += "; " + ended;
    out.outcome = "bench error";
    out.exit_status = BENCH_EXIT_SOFTWARE;
}

namespace {

// A run's record before anything ran: refused before the machine starts,
// a run counted no cycle, and left none uncounted either.
BenchOutcome new_outcome() {
    BenchOutcome out = {};
    out.started = utc_now();
    out.program_status = -1;
    out.total_errors = -1;
    out.counts.exact = true;
    return out;
}

// What a run starts with before the machine: standard output watched for
// errors, the result screen's keys, the signals, the key wait, the time
// limit.
void start_run(const BenchOptions& options) {
    host_stdout = stdout;
    stdout_errno = 0;
    result_keys = &options.result_keys;
    result_keys_pressed = false;
    bench_signals_install();
    bench_key_wait_reset();
    bench_time_limit_start(options.dos ? options.dos_max_seconds : options.native_max_seconds);
}

// The picture nobody asked for by name, for a run without a window: left
// out, with a warning, where it cannot be written, which is no reason to
// refuse the run.
void add_implicit_screenshot(const BenchOptions& options, std::vector<BenchShot>& shots) {
    std::string path = implicit_screenshot_path(options), error;
    if (!options.error_map_path.empty() && bench_output_same_file(path, options.error_map_path))
        error = "it is the error map";
    if (options.dos && bench_output_same_file(path, options.dos_file))
        error = "it is the DOS program";
    if (error.empty() && bench_output_check(path, error))
        shots.push_back(BenchShot{path, false, 0});
    else
        fprintf(stderr, "bench: the final picture is not saved: '%s' cannot be written (%s)\n",
                bench_printable(path).c_str(), bench_printable(error).c_str());
}

// The machine built and the program run on it, in a window or headless:
// how it ended, in `out`.
void run_on_machine(const BenchOptions& options, std::vector<BenchShot>& shots, BenchOutcome& out) {
    try {
        bench_machine_setup(options);
        // The error map and the banks' states of an aborted run come from
        // the frame's cycles: watched when a results file or a map is asked,
        // unless the frame's reads are to be no bus cycles.
        bench_frame_watch_start(
            (!options.results_path.empty() || !options.error_map_path.empty()) &&
            !options.dos_uncounted_frame_reads);
        out.windowed = !options.headless && display_available() && open_window();
        if (!out.windowed && shots.empty() && !options.no_screenshot)
            add_implicit_screenshot(options, shots);
        bench_shots_setup(shots);
        BenchBusSpeed speed = options.bus_speed;
        if (speed == BENCH_BUS_DEFAULT) speed = out.windowed ? BENCH_BUS_ISA : BENCH_BUS_MAX;
        out.bus_speed = speed;
        bench_bus_speed_apply(speed);
        wire_hooks(out.windowed, options.dos);
        bench_activity_start();
        out.program_status = out.exit_status = run_program(options);
        out.outcome = runs_banktest(options) ? bench_outcome_name(out.exit_status, simcon.output)
                                             : BENCH_OUTCOME_DOS_PROGRAM;
    } catch (const SimStop& stop) {
        out.exit_status = stop.exit_status;
        out.outcome = stop.reason;
        if (stop.detail) out.detail = stop.detail;
    } catch (const SimError& e) {
        // A run past a limit of the bench is cut short, not a bench error.
        bool limit = dynamic_cast<const DosLimit*>(&e) != nullptr;
        bench_activity_clear();
        fflush(stdout);
        fprintf(stderr, limit ? "bench: %s\n" : "bench error: %s\n", e.what());
        out.exit_status = limit ? BENCH_EXIT_LIMIT : BENCH_EXIT_SOFTWARE;
        out.outcome = limit ? "cut short by the bench's limit" : "bench error";
        out.detail = e.what();
    }
}

// After the program: the window and the watch closed, and what the run
// leaves collected into `out` (the counts, the keys and faults that never
// came, the output, the screenshots).
void finish_run(const BenchOptions& options, BenchOutcome& out) {
    bench_activity_stop();
    bench_window_close();
    bench_frame_watch_stop();
    out.counts = count_cycles();
    out.keys_not_pressed = keys_not_pressed(options);
    out.faults_never_active = faults_never_active(options);
    out.wait_ended_by = bench_key_wait_ended_by();
    out.output = simcon.output;
    out.total_errors = bench_report_total_errors(out.output);
    simcon.on_poll = nullptr;
    simcon.on_wait = nullptr;
    simcon.on_output = nullptr;
    bench_shots_finish();
    out.shots = bench_shots_summary();
    for (const BenchShotResult& r : bench_shots_results())
        if (r.note == "not written") out.not_written.push_back("screenshot " + r.path);
}

// Standard output that could not be written, said once: a run that the
// error ended has it in its detail already.
void note_standard_output(BenchOutcome& out) {
    if (fflush(stdout) != 0 && !stdout_errno) stdout_errno = errno ? errno : EIO;
    if (ferror(stdout) && !stdout_errno) stdout_errno = EIO;
    if (stdout_errno && out.detail.rfind(OUTPUT_ERROR, 0) != 0)
        fprintf(stderr, "bench: %s%s\n", OUTPUT_ERROR, strerror(stdout_errno));
    if (stdout_errno) out.not_written.insert(out.not_written.begin(), "standard output");
}

}  // namespace

BenchOutcome bench_session_run(const BenchOptions& options) {
    typedef std::chrono::steady_clock Clock;
    Clock::time_point start = Clock::now();
    BenchOutcome out = new_outcome();
    std::vector<BenchShot> shots = options.screenshots;
    bench_shots_setup({});
    if (!outputs_writable(shots, options)) {
        out.exit_status = BENCH_EXIT_USAGE;
        out.outcome = "output path refused";
        return out;
    }
    start_run(options);
    run_on_machine(options, shots, out);
    finish_run(options, out);
    note_standard_output(out);
    out.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return out;
}
