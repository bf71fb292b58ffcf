// The table of exit codes and what is made from it.
#include "bench/cli/exit_codes.h"

#include "app/app.h"

// clang-format off
const BenchExitCode BENCH_EXIT_CODES[] = {
    {EXIT_PASS, EXIT_BY_PROGRAM, "PASS", "usage", "Usage: BANKTEST", "PASS",
     "the test ran to its end without an error; also after `/?` (and the bench's `--help`, `--version`)",
     "nothing (the usage text after `/?`)"},
    {EXIT_FAIL, EXIT_BY_PROGRAM, "errors found", "no card", "No KX77 ", "no card or errors found",
     "no card found, or the test counted at least one error",
     "`No KX77 card found at 0x%X.` when `/B` named the base, `No KX77 MEMORIX card found in system.` when no candidate base answered; after a test with errors, the fault report"},
    {EXIT_OLD_FIRMWARE, EXIT_BY_PROGRAM, "legacy firmware", nullptr, nullptr, "legacy firmware",
     "the card's firmware is older than v0.8 (`BUILD_ID` below 8)",
     "`Card at 0x%X has legacy firmware (BUILD_ID=0x%02X).` and `BANKTEST requires v0.8+ CPLD firmware.`"},
    {EXIT_NO_FRAME, EXIT_BY_PROGRAM, "no page frame", nullptr, nullptr, "no page frame",
     "no page frame answered at D000h or E000h (or bank 0 is not installed): no segment followed the page register",
     "`Card at 0x%X: no page frame detected.`, `Check DIP5/DIP6 setting and Bank 0 population.` and a `Frame test:` line with what each segment showed (`nothing answers`, `stuck at 0x%02X (a chip holds the bus)`, `ignores the page register (another adapter, or no latch)`, and the same under the first page of the lowest other installed bank when no segment answered under page 0; or `not tried, bank-mask bit 0 reads 0 (bank 0, U2)`)"},
    {EXIT_ABORTED, EXIT_BY_PROGRAM, "aborted", nullptr, nullptr, "aborted",
     "the test was aborted with ESC",
     "nothing: no report even when errors had been found"},
    {EXIT_OLD_CPU, EXIT_BY_DOS_START, "needs a 386", nullptr, nullptr, "needs a 386",
     "`BANKTEST.EXE` only: the CPU is older than a 386",
     "`BANKTEST needs a 386 or later CPU.`"},
    {EXIT_NO_MEMORY, EXIT_BY_DOS_START, "not enough memory", nullptr, nullptr, "not enough memory",
     "`BANKTEST.EXE` only: not enough memory",
     "`Not enough memory for BANKTEST.`"},
    {BENCH_EXIT_USAGE, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "a bad bench option or output path",
     "the bench refused its command line before the program ran: a bad or unknown bench option, options that do not go together, a program word a DOS command line cannot carry, a `--dos` file that cannot be read or that DOS could not load (a directory, a device, an empty file, a .COM over 65,280 bytes, an .EXE whose header does not hold or whose memory does not fit), or an output path that cannot be written. Nothing is written: an older results file of the same name is left as it was",
     "`bench: 'WORD': ...` naming the word (`Try './run --help'.` after a bad option), and `bench: nothing was run; 'FILE' is left as it was` when `--results` was given"},
    {BENCH_EXIT_SETUP, EXIT_BY_SCRIPTS, nullptr, nullptr, nullptr, "the build or set-up fails",
     "`./run`, `./test`, `./run-benchmark` and the tools only: a package install or the build failed",
     "the build's messages and `error: ... failed (exit status 69)`"},
    {BENCH_EXIT_SOFTWARE, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "a bench error (also an output or standard output that cannot be written)",
     "a bench error: something the simulated PC cannot do (a CPU fault, an unknown BIOS or DOS call, ...), or a screenshot, the error map, the results file or standard output that could not be written (a full disk, the file size limit of `ulimit -f`)",
     "`bench error: ...` or `bench: cannot write ...`"},
    {BENCH_EXIT_LIMIT, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "a run cut short by its time limit or a DOS run by its instruction limit",
     "a run cut short by its time limit (`--max-seconds`; 600 s by default for `--dos`) or a `--dos` run by its instruction limit",
     "`bench: the program ran past the time limit of 600 s at 1000:0250`"},
    {BENCH_EXIT_HUNG_UP, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "SIGHUP (a closed terminal)",
     "SIGHUP (the terminal was closed)",
     ""},
    {BENCH_EXIT_CLOSED, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "the window closed or SIGINT",
     "the window went away before the end (closed, destroyed, or its display connection lost), or SIGINT (Ctrl-C) during the test; at the result screen, Ctrl-C ends the wait as closing the window does, and the run keeps its own exit code and report",
     "`bench: exit 130 (window closed before the end: the display connection was lost)`"},
    {BENCH_EXIT_TERMINATED, EXIT_BY_BENCH, nullptr, nullptr, nullptr, "SIGTERM",
     "SIGTERM (from `kill`, or `timeout --preserve-status`: plain `timeout` itself exits 124 when it had to signal)",
     ""},
};
// clang-format on
const size_t BENCH_EXIT_CODE_COUNT = sizeof BENCH_EXIT_CODES / sizeof BENCH_EXIT_CODES[0];

const BenchExitCode* bench_exit_code(int code) {
    for (const BenchExitCode& e : BENCH_EXIT_CODES)
        if (e.code == code) return &e;
    return nullptr;
}

namespace {

bool printed(const std::string& output, const char* text) {
    return output.find(text) != std::string::npos;
}

// The codes of `source` as "N help", joined by ", ".
std::string exit_list(BenchExitSource source, const char* between) {
    std::string text;
    for (const BenchExitCode& e : BENCH_EXIT_CODES) {
        if (e.source != source) continue;
        if (!text.empty()) text += ", ";
        text += std::to_string(e.code) + between + e.help;
    }
    return text;
}

bool is_code(const std::string& word) {
    size_t digits = word.find_first_not_of("0123456789");
    return digits != 0 && (digits == std::string::npos || word.substr(digits) == ":");
}

// `text` in lines of at most `width` columns, broken at blanks but never
// after a code ("64 a bad ..." keeps the 64 with its words).
std::string wrapped(const std::string& text, size_t width) {
    std::string out, line;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        if (is_code(text.substr(start, end - start)) && end < text.size()) {
            end = text.find(' ', end + 1);
            if (end == std::string::npos) end = text.size();
        }
        std::string word = text.substr(start, end - start);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            out += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return out + line + "\n";
}

}  // namespace

std::string bench_exit_codes_help(size_t width) {
    std::string scripts;
    for (const BenchExitCode& e : BENCH_EXIT_CODES)
        if (e.source == EXIT_BY_SCRIPTS)
            scripts += "./run and ./test give " + std::to_string(e.code) + " when " + e.help + ". ";
    return wrapped("Exit status: the program's exit code (" + exit_list(EXIT_BY_PROGRAM, " ") +
                       "; BANKTEST.EXE also " + exit_list(EXIT_BY_DOS_START, ": ") + "); " +
                       exit_list(EXIT_BY_BENCH, " ") +
                       "; each of the three signals still ends with the summary, screenshots "
                       "and results.",
                   width) +
           wrapped(scripts +
                       "A --dos program other than the build's BANKTEST.EXE may end with any "
                       "code: the summary then says \"" +
                       BENCH_OUTCOME_DOS_PROGRAM +
                       "\" (never PASS), and the results file's program_exit_code holds it "
                       "(null when the code is the bench's).",
                   width);
}

std::string bench_exit_codes_table() {
    std::string text = "| Code | Meaning | What is printed |\n|---|---|---|\n";
    for (const BenchExitCode& e : BENCH_EXIT_CODES)
        text += "| " + std::to_string(e.code) + " | " + e.meaning + " | " + e.printed +
                (*e.printed ? " |\n" : "|\n");
    return text;
}

const char BENCH_OUTCOME_DOS_PROGRAM[] = "the DOS program's exit code";

const char* bench_outcome_name(int code, const std::string& output) {
    const BenchExitCode* e = bench_exit_code(code);
    if (!e || !e->outcome) return "unknown";
    return e->other_when && printed(output, e->other_when) ? e->other_outcome : e->outcome;
}
