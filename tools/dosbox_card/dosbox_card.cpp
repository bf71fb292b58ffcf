// tools/dosbox-card: runs the build's DOS program on Debian's DOSBox with
// the card in a slot (DOSBox as tools/dosbox_card/build-dosbox builds it),
// headless. It checks the words as the bench does, lays out a DOS drive
// with the program and a batch file that runs it with its output redirected
// and reads its errorlevel back, runs DOSBox under a time limit, then prints
// what the program printed, the card's bus cycles, and exits with the
// program's exit code.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/cli/number.h"
#include "bench/cli/option_text.h"
#include "bench/cli/options.h"
#include "bench/output/output_file.h"
#include "bench/machine/machine.h"
#include "tools/dosbox_card/card_slot.h"
#include "tools/dosbox_card/slot_keys.h"

namespace {

// Options and defaults named here are set in BENCH_WORDS, split_command and Command, and have to
// be kept in step by hand.
const char USAGE[] =
    "Usage: tools/dosbox-card [bench words] [--screenshot FILE.png] [--] [program words]\n"
    "Runs the build's DOS program on Debian's DOSBox with the card in a slot,\n"
    "headless; builds that DOSBox into build/dosbox-card/ on first use.\n"
    "\n"
    "Bench words, as ./run takes them (./run --help):\n"
    "  --card KEY=VALUE[,...]   the card (base, hw, build, banks, frame, dip, dip-high)\n"
    "  --no-card                no card in the slot\n"
    "  --fault WORD             a bank's chip fault\n"
    "  --card-fault WORD        a fault of the board\n"
    "  --ram SEG                16 KB of plain RAM at D000 or E000 (DOSBox's own)\n"
    "  --keys KEY@WHEN[,...]    keys typed on DOSBox's keyboard (esc, enter, space,\n"
    "                           a letter or digit, ext:CODE of the cursor block)\n"
    "The tool's own:\n"
    "  --screenshot FILE.png    the picture at the result screen's key wait, drawn\n"
    "                           from DOSBox's VGA memory and palette\n"
    "  --max-seconds S          stop DOSBox after S seconds (exit 75; 600 by default)\n"
    "  --rom-font FILE          write the 8x8 font of DOSBox's video BIOS (codes\n"
    "                           00h-7Fh, 1024 bytes) to FILE, for the bench's --rom-font\n"
    "  --wrong-read OFFSET:BIT  a deliberate mistake of the adapter: reads of the\n"
    "                           card's register at OFFSET come back with BIT inverted\n"
    "  -h, --help               this text\n"
    "\n"
    "Standard output is what the program printed (CR LF as DOS writes it);\n"
    "standard error ends with a line of the card's bus cycles. The exit status\n"
    "is the program's exit code (DOSBox's errorlevel), or 64 for a refused\n"
    "command line, 69 when DOSBox cannot be built or run, 70 when DOSBox did\n"
    "not run the program to its end, 75 past the time limit.\n";

// The program's own exit code leaves through the same status, so a program ending with 64 looks
// like a refusal to the caller. The "exit N" line on standard error is printed only when the code
// is the program's.
enum {
    EXIT_USAGE = BENCH_EXIT_USAGE,
    EXIT_SETUP = BENCH_EXIT_SETUP,
    EXIT_SOFTWARE = BENCH_EXIT_SOFTWARE,
    EXIT_LIMIT = BENCH_EXIT_LIMIT
};

// The errorlevel is read back through "if errorlevel N" for every N.
const int HIGHEST_ERRORLEVEL = 255;

// Filled by split_command, checked by check_command and then used by run. An empty string means
// that the option was not given.
struct Command {
    std::vector<std::string> bench_words;  // for the bench's parser, without program words
    std::vector<std::string> program_words;
    std::string screenshot;
    std::string wrong_read;
    std::string rom_font;
    double max_seconds = 600;
    bool help = false;
};

// The bench options this tool takes, and whether each takes a value.
const std::map<std::string, bool> BENCH_WORDS = {
    {"--card", true},       {"--no-card", false}, {"--fault", true},
    {"--card-fault", true}, {"--ram", true},      {"--keys", true},
};

// Returns the exit status so that main can print the refusal and leave in one statement.
int refuse(const std::string& message) {
    fprintf(stderr, "dosbox-card: %s\nTry 'tools/dosbox-card --help'.\n", message.c_str());
    return EXIT_USAGE;
}

// Splits the command line into the bench's words, the tool's own and the
// program's; false with a message.
bool split_command(int argc, char** argv, Command& c, std::string& error) {
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        // A word without a leading dash belongs to the program even before "--", so "/R:3" needs
        // no separator. The test for an empty word must stay ahead of the look at its first
        // character.
        if (options_done || word.empty() || word[0] != '-') {
            c.program_words.push_back(word);
            continue;
        }
        if (word == "--") {
            options_done = true;
            continue;
        }
        if (word == "-h" || word == "--help") {
            c.help = true;
            continue;
        }
        std::string name = word, value;
        // Only the first equals sign separates name and value: "--card=banks=0xFF" gives the name
        // "--card" and the value "banks=0xFF".
        size_t eq = word.find('=');
        bool has_value = eq != std::string::npos;
        if (has_value) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
        }
        auto bench = BENCH_WORDS.find(name);
        bool own = name == "--screenshot" || name == "--wrong-read" || name == "--max-seconds" ||
                   name == "--rom-font";
        if (bench == BENCH_WORDS.end() && !own) {
            error = "'" + bench_printable(word) +
                    "': not an option of this tool (it takes --card, --no-card, --fault, "
                    "--card-fault, --ram, --keys, --screenshot, --max-seconds, --rom-font, "
                    "--wrong-read)";
            return false;
        }
        // The order matters: for the tool's own options the lookup has found nothing, and bench
        // may only be dereferenced when own is false.
        bool takes_value = own || bench->second;
        if (!takes_value && has_value) {
            error = "'" + bench_printable(word) + "': " + name + " takes no value";
            return false;
        }
        if (takes_value && !has_value) {
            if (i + 1 >= argc) {
                error = "'" + word + "': expected a value after it";
                return false;
            }
            // The next word is taken as the value whatever it looks like, even with a leading
            // dash, and stepping i keeps the loop from reading it again as an option.
            value = argv[++i];
        }
        if (name == "--screenshot") {
            c.screenshot = value;
        } else if (name == "--wrong-read") {
            c.wrong_read = value;
        } else if (name == "--rom-font") {
            c.rom_font = value;
        } else if (name == "--max-seconds") {
            uint64_t seconds = 0;
            // The parser's limit caps the time at 100000 seconds. Zero passes that limit and is
            // refused separately.
            if (!bench_parse_number(value, 100000, seconds) || seconds == 0) {
                error = "'" + bench_printable(value) + "': expected a number of seconds, 1 or more";
                return false;
            }
            c.max_seconds = (double)seconds;
        } else {
            // Both spellings end up as separate words: "--ram=D000" is stored as "--ram" and
            // "D000". The check below and the words file written by run thus see one form.
            c.bench_words.push_back(name);
            if (takes_value) c.bench_words.push_back(value);
        }
    }
    return true;
}

// The bench's own check of the words and the machine they ask for; the
// keys must be keys a PC keyboard has, and the program's words must pass
// through a DOS batch file unchanged.
bool check_command(const Command& c, BenchOptions& options, std::string& error) {
    // The command line is put together again with an explicit "--", so that program words starting
    // with a dash are not taken for bench options.
    std::vector<std::string> words = {"dosbox-card"};
    words.insert(words.end(), c.bench_words.begin(), c.bench_words.end());
    words.push_back("--");
    words.insert(words.end(), c.program_words.begin(), c.program_words.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(&w[0]);
    if (!bench_parse_options((int)argv.size(), argv.data(), options, error)) return false;
    if (!bench_machine_check(options, error)) return false;
    // Keys and the words they were typed as are joined in the same order, ordinary keys first and
    // result keys after them. Index i must mean the same key in both lists, or the message below
    // would blame the wrong word.
    std::vector<SimScriptedKey> keys = options.keys;
    keys.insert(keys.end(), options.result_keys.begin(), options.result_keys.end());
    std::vector<std::string> key_words = options.key_words;
    key_words.insert(key_words.end(), options.result_key_words.begin(),
                     options.result_key_words.end());
    for (size_t i = 0; i < keys.size(); i++) {
        SlotScanCodes scan;
        if (!slot_key_scan_codes(keys[i], scan)) {
            error = "'" + bench_printable(key_words[i]) +
                    "': no key of a PC keyboard gives that code (ext:CODE takes the cursor "
                    "block's codes: 0x47-0x49, 0x4B, 0x4D, 0x4F-0x53)";
            return false;
        }
    }
    // The batch file's command line would read these characters as redirections or pipes. A
    // percent sign is let through because batch_word doubles it.
    for (const std::string& w : c.program_words)
        if (w.find_first_of("<>|") != std::string::npos) {
            error = "'" + bench_printable(w) +
                    "': a program word with <, > or | cannot pass through DOSBox's batch file";
            return false;
        }
    // Checked before DOSBox starts, so that a path that cannot be written is refused at once and
    // not after a run of several minutes.
    if (!c.screenshot.empty() && !bench_output_check(c.screenshot, error)) {
        error = "'" + bench_printable(c.screenshot) + "': cannot be written (" + error + ")";
        return false;
    }
    // Parsed only to refuse a malformed text. The result is dropped, and conf_file passes the
    // original text on to the device.
    CardSlotMistake mistake;
    if (!c.wrong_read.empty() && !card_slot_parse_mistake(c.wrong_read, mistake)) {
        error = "'" + bench_printable(c.wrong_read) + "': expected OFFSET:BIT, each 0-7";
        return false;
    }
    return true;
}

bool write_file(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = fwrite(text.data(), 1, text.size(), f) == text.size();
    // The close comes first in the expression, so the file is closed even after a short write. Its
    // result counts because buffered bytes may reach the disk only then, and a full disk may show
    // up only here.
    return fclose(f) == 0 && ok;
}

// An empty file is a success with empty text, which run needs for a program that prints nothing.
// When the file cannot be opened the text is left empty.
bool read_file(const std::string& path, std::string& text) {
    text.clear();
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return false;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // A zero from fread means either the end of the file or an error. The stream has to be asked
    // which before it is closed.
    bool ok = !ferror(f);
    fclose(f);
    return ok;
}

bool copy_file(const std::string& from, const std::string& to) {
    std::string bytes;
    return read_file(from, bytes) && write_file(to, bytes);
}

// "build/PROG.EXE" gives "PROG.EXE", and a path without a slash comes back whole.
std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A DOS batch file reads % as the start of a variable: doubled, it is one.
std::string batch_word(const std::string& word) {
    // The word "50%" is written as "50%%", which the batch file turns back into "50%".
    std::string out;
    for (char ch : word) out += ch == '%' ? std::string("%%") : std::string(1, ch);
    return out;
}

// Runs the program with its standard output in OUT.TXT, then leaves its
// errorlevel in EL.TXT: DOSBox's own exit status says nothing of it.
std::string batch_file(const std::string& program, const std::vector<std::string>& words) {
    std::string bat = "@echo off\r\n" + program;
    for (const std::string& w : words) bat += " " + batch_word(w);
    // EL needs a starting value because the lines below begin at errorlevel 1: for a program
    // ending with 0 none of them applies.
    bat += " > OUT.TXT\r\nset EL=0\r\n";
    // DOS holds "if errorlevel N" true for every code of N or more, so the numbers must rise. For
    // a code of 3 the lines set EL to 1, 2 and 3 and the rest do nothing; in falling order every
    // code but 0 would end as 1.
    for (int n = 1; n <= HIGHEST_ERRORLEVEL; n++)
        bat += "if errorlevel " + std::to_string(n) + " set EL=" + std::to_string(n) + "\r\n";
    // The blank before the redirection and the line end land in EL.TXT too, so run cuts the text
    // at the first of them before parsing it.
    return bat + "echo %EL% > EL.TXT\r\n";
}

// An empty result means failure, with the reason in error. A success is not empty even if the base
// configuration is, because the section below is appended.
std::string conf_file(const std::string& work, const Command& c, std::string& error) {
    std::string conf;
    if (!read_file(DOSBOX_CARD_CONF, conf)) {
        error = std::string("cannot read ") + DOSBOX_CARD_CONF;
        return "";
    }
    // The leading line break keeps the section header on a line of its own even if the base file
    // lacks a final one. The two paths must match the files that run writes and reads.
    conf += "\n[kx77card]\nwords=" + work + "/words.txt\nreport=" + work + "/report.txt\n";
    // DOSBox is started inside the work folder, so a relative path would lead there and the
    // picture would vanish with the folder. Absolute paths keep the user's own folder as the
    // starting point.
    if (!c.screenshot.empty()) conf += "screenshot=" + bench_output_absolute(c.screenshot) + "\n";
    if (!c.wrong_read.empty()) conf += "wrong_read=" + c.wrong_read + "\n";
    if (!c.rom_font.empty()) conf += "rom_font=" + bench_output_absolute(c.rom_font) + "\n";
    return conf;
}

// Runs DOSBox with its own output into `log`; its wait status, or -1 when
// it could not be started. Past `max_seconds` it is killed, and `timed_out`
// says so.
int run_dosbox(const std::vector<std::string>& argv, const std::string& work,
               const std::string& log, double max_seconds, bool& timed_out) {
    timed_out = false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // File actions are carried out in the order they were added, so the log must already be open
    // as standard output when it is duplicated onto standard error.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // Whatever DOSBox writes beside itself stays in the work folder.
    posix_spawn_file_actions_addchdir_np(&actions, work.c_str());
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that the limit stops whatever it started.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child's own process id the group id, which is why the kill below can
    // address the group as the negated pid.
    posix_spawnattr_setpgroup(&attr, 0);
    // The array points into argv's strings, which outlive the call, and has to end with a null
    // pointer for posix_spawn.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    int failed = posix_spawn(&pid, args[0], &actions, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (failed) return -1;
    auto start = std::chrono::steady_clock::now();
    int status = 0;
    for (;;) {
        // WNOHANG makes the call return 0 while DOSBox still runs, which leaves room for the time
        // check. An interrupted call is simply tried again on the next round.
        pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) return status;
        if (done < 0 && errno != EINTR) return -1;
        double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // After the kill the loop goes on until waitpid has collected the child, so no zombie
        // remains. The flag keeps the signal from being sent a second time.
        if (seconds > max_seconds && !timed_out) {
            timed_out = true;
            kill(-pid, SIGKILL);
        }
        // The pause keeps the polling from using up a processor, at the price of noticing the end
        // about 5 ms late.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// The report's NAME VALUE lines.
std::map<std::string, std::string> read_report(const std::string& path) {
    std::map<std::string, std::string> values;
    std::string text;
    // An unreadable report gives an empty map, which run treats as a device that wrote none.
    if (!read_file(path, text)) return values;
    for (const std::string& line : bench_split(text, '\n')) {
        // Split at the first blank: "page_writes 96" stores "96" under "page_writes". A line
        // without a blank, such as an empty one, is skipped.
        size_t blank = line.find(' ');
        if (blank != std::string::npos) values[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return values;
}

// Called only on failures, to show DOSBox's own messages before the work folder and the log in it
// are removed. An unreadable log is passed over silently, since the actual error has already been
// printed.
void show_log(const std::string& log) {
    std::string text;
    if (!read_file(log, text)) return;
    fprintf(stderr, "dosbox-card: DOSBox said:\n%s", text.c_str());
    if (!text.empty() && text.back() != '\n') fputc('\n', stderr);
}

// Starting rm directly, without a shell, means that blanks or quotes in the path need no escaping.
// A failure is ignored and at worst leaves the folder behind.
void remove_tree(const std::string& dir) {
    std::vector<std::string> argv = {"/bin/rm", "-rf", "--", dir};
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return;
    int status = 0;
    // Waits for rm to finish, starting over when a signal interrupts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Ties the work folder to the scope of run, so that every return after its creation removes it. Do
// not copy a filled one: each copy would delete the same folder.
struct WorkDir {
    std::string path;
    ~WorkDir() {
        if (!path.empty()) remove_tree(path);
    }
};

int run(const Command& c) {
    // The clock starts before the drive is laid out, so the seconds printed at the end include
    // that work, while the time limit counts from the start of DOSBox.
    auto start = std::chrono::steady_clock::now();
    if (access(DOSBOX_CARD_DOSBOX, X_OK) != 0) {
        fprintf(stderr,
                "dosbox-card: DOSBox with the card is not built (%s): tools/dosbox-card "
                "builds it\n",
                DOSBOX_CARD_DOSBOX);
        return EXIT_SETUP;
    }
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/banktest-dosbox-card.XXXXXX";
    // mkdtemp replaces the six X characters in place, so it needs a writable buffer ending in a
    // zero byte.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    WorkDir work;
    if (!mkdtemp(name.data())) {
        fprintf(stderr, "dosbox-card: cannot make a work folder %s: %s\n", pattern.c_str(),
                strerror(errno));
        return EXIT_SOFTWARE;
    }
    // Set only once the folder exists. After a failed mkdtemp the path stays empty and the
    // destructor removes nothing.
    work.path = name.data();
    std::string drive = work.path + "/c", home = work.path + "/home", error;
    std::string program = base_name(BENCH_BANKTEST_EXE);
    std::string words;
    // One word a line, so an option and its value stand on two lines and a value may contain
    // blanks.
    for (const std::string& w : c.bench_words) words += w + "\n";
    std::string conf = conf_file(work.path, c, error);
    // The chain stops at the first step that fails, and its order matters: both folders must exist
    // before files are written into the drive. Only conf_file fills in error, so for the other
    // steps the message names just the folder.
    if (conf.empty() || mkdir(drive.c_str(), 0755) != 0 || mkdir(home.c_str(), 0755) != 0 ||
        !copy_file(BENCH_BANKTEST_EXE, drive + "/" + program) ||
        !write_file(drive + "/RUN.BAT",
                    batch_file(program.substr(0, program.rfind('.')), c.program_words)) ||
        !write_file(work.path + "/words.txt", words) ||
        !write_file(work.path + "/dosbox.conf", conf)) {
        fprintf(stderr, "dosbox-card: cannot lay out the DOS drive in %s%s%s\n", work.path.c_str(),
                error.empty() ? "" : ": ", error.c_str());
        return EXIT_SOFTWARE;
    }
    // Set in this process and handed to DOSBox through environ. SDL's dummy drivers need neither a
    // display nor a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // DOSBox keeps its own files in HOME: the work folder's.
    setenv("HOME", home.c_str(), 1);
    std::string log = work.path + "/dosbox.log";
    bool timed_out = false;
    // DOSBox carries out the -c commands in order. The batch file is started with "call" so that
    // control returns and "exit" still runs; without it DOSBox would stay at its prompt until the
    // time limit. The quotes around the drive allow blanks in the path.
    int status =
        run_dosbox({DOSBOX_CARD_DOSBOX, "-conf", work.path + "/dosbox.conf", "-c",
                    "mount c \"" + drive + "\"", "-c", "c:", "-c", "call RUN.BAT", "-c", "exit"},
                   work.path, log, c.max_seconds, timed_out);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (status < 0) {
        fprintf(stderr, "dosbox-card: cannot run %s: %s\n", DOSBOX_CARD_DOSBOX, strerror(errno));
        return EXIT_SETUP;
    }
    std::string output, level;
    // Whatever was printed is passed on before any outcome is judged, so the output of a program
    // that was stopped or failed is shown too.
    bool have_output = read_file(drive + "/OUT.TXT", output);
    fwrite(output.data(), 1, output.size(), stdout);
    fflush(stdout);
    // Judged ahead of the errorlevel, because a killed run normally has no EL.TXT and would
    // otherwise be reported as not having run to its end.
    if (timed_out) {
        fprintf(stderr, "dosbox-card: the program ran past the time limit of %.0f s\n",
                c.max_seconds);
        return EXIT_LIMIT;
    }
    uint64_t code = 0;
    // The batch file writes EL.TXT last, so a readable number there shows that the program
    // returned. A text of "3 " and a line end is cut to "3", and anything outside 0 to 255 counts
    // as a failure.
    if (!have_output || !read_file(drive + "/EL.TXT", level) ||
        !bench_parse_number(level.substr(0, level.find_first_of(" \r\n")), HIGHEST_ERRORLEVEL,
                            code)) {
        fprintf(stderr, "dosbox-card: DOSBox did not run the program to its end (%s %d)\n",
                WIFEXITED(status) ? "exit status" : "signal",
                WIFEXITED(status) ? WEXITSTATUS(status) : WTERMSIG(status));
        show_log(log);
        return EXIT_SOFTWARE;
    }
    std::map<std::string, std::string> report = read_report(work.path + "/report.txt");
    if (report.empty()) {
        fprintf(stderr, "dosbox-card: the card's device wrote no report\n");
        show_log(log);
        return EXIT_SOFTWARE;
    }
    // Looking up a missing name in the map yields an empty string, so a report without a picture
    // line reads as "not saved".
    std::string picture =
        c.screenshot.empty() ? ""
        : report["picture"] == "saved"
            ? "; screenshot: " + c.screenshot
            : "; screenshot: " + c.screenshot + " (not saved: the program did not wait for a key)";
    // Keys still in the script at the end are worth a remark, since the program may have ended
    // earlier than the user meant.
    std::string keys =
        report["keys_not_typed"] == "0" ? "" : "; keys never typed: " + report["keys_not_typed"];
    fprintf(stderr, "dosbox-card: exit %d, %.2f s%s%s\n", (int)code, seconds, picture.c_str(),
            keys.c_str());
    fprintf(stderr,
            "dosbox-card: card bus cycles: port reads %s, port writes %s, frame reads %s, "
            "frame writes %s, page writes %s\n",
            report["card_port_reads"].c_str(), report["card_port_writes"].c_str(),
            report["frame_reads"].c_str(), report["frame_writes"].c_str(),
            report["page_writes"].c_str());
    return (int)code;
}

}  // namespace

int main(int argc, char** argv) {
    Command c;
    std::string error;
    if (!split_command(argc, argv, c, error)) return refuse(error);
    // Help is answered after the whole line has been split, so an unknown option beside -h is
    // still refused. Words that only check_command would reject do not stand in its way.
    if (c.help) {
        fputs(USAGE, stdout);
        // The flush brings out a failed write, for example to a full disk, while it can still
        // change the exit status.
        return fflush(stdout) == 0 ? 0 : EXIT_SOFTWARE;
    }
    BenchOptions options;
    // The parsed options serve only this check. The run works from the words in c, which go to the
    // device as text.
    if (!check_command(c, options, error)) return refuse(error);
    return run(c);
}
