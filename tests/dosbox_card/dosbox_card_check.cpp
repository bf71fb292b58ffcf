// The whole test on a second PC: every case of the table runs the build's
// DOS program on Debian's DOSBox with the card in a slot (tools/dosbox-card)
// and on the bench's emulated CPU (the bench with --dos, as ./run --dos runs
// it), and the two must give the same exit code (the one the case calls
// for), the same standard output (CR LF read as LF), the same bus cycles of
// the card (its port reads and writes, the frame's reads and writes, the
// page-register writes) and the same picture at the result screen's key
// wait, pixel for pixel. The bench draws with the ROM font DOSBox's video
// BIOS hands out (--rom-font), the one part of the two PCs that differs by
// choice: each draws the program's text in its own BIOS's glyphs.
//
//   banktest-dosbox-card-check [--jobs N] [--only NAME[,NAME...]]
//                              [--wrong-read OFFSET:BIT] [--keep]
//
// --wrong-read hands the tool's deliberate mistake on (reads of the card's
// register at OFFSET with BIT inverted): the check must then fail.
// --keep leaves each case's files in the work folder.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/agreement/bench_process.h"

namespace {

struct Case {
    const char* name;
    std::vector<std::string> bench_words;    // the card, its faults, the keys
    std::vector<std::string> program_words;  // BANKTEST's own
    int exit_code;                           // what the program must return
};

// One run and few banks where more is not the point, so that the table
// stays within a minute or two; the bank mask and the faults pick the
// layer each case goes through.
const Case CASES[] = {
    // The paths that end before the test.
    {"usage", {}, {"/?"}, 0},
    {"no_card", {"--no-card"}, {}, 1},
    {"no_card_at_the_given_base", {}, {"/B208"}, 1},
    {"legacy_firmware", {"--card", "build=0x07"}, {}, 2},
    {"no_frame", {"--card", "frame=none"}, {}, 3},
    {"no_frame_bank_0_not_fitted", {"--card", "banks=0x0E"}, {"/R:1"}, 3},
    // Healthy cards of several populations, both frames, foreign RAM at the
    // segment the card's frame does not take.
    {"one_bank", {"--card", "banks=0x01"}, {"/R:1"}, 0},
    {"four_banks_two_runs", {}, {"/R:2"}, 0},
    {"eight_banks", {"--card", "banks=0xFF"}, {"/R:1"}, 0},
    {"banks_with_gaps", {"--card", "banks=0x65"}, {"/R:1"}, 0},
    {"frame_d000_ram_at_e000", {"--card", "banks=0x03", "--ram", "E000"}, {"/R:1"}, 0},
    {"base_218_frame_e000_ram_at_d000",
     {"--card", "base=0x218,banks=0x03,frame=E000", "--ram", "D000"},
     {"/B218", "/R:1"},
     0},
    // A fault of each layer: a chip, one of its address lines, one cell,
    // the shared data and frame-offset lines, the page register, the chip
    // enables, the bank mask register.
    {"chip_not_driven", {"--card", "banks=0x03", "--fault", "1:float"}, {"/R:1"}, 1},
    {"chip_address_line", {"--card", "banks=0x21", "--fault", "5:addr:14"}, {"/R:1"}, 1},
    {"one_bad_cell", {"--card", "banks=0x03", "--fault", "1:cell:0x1234:3:0"}, {"/R:1"}, 1},
    {"shared_data_line", {"--card", "banks=0x03", "--card-fault", "data-bit:1:high"}, {"/R:1"}, 1},
    {"shared_frame_offset_line",
     {"--card", "banks=0x03", "--card-fault", "addr:5:low"},
     {"/R:1"},
     1},
    {"page_register_bit", {"--card", "banks=0x03", "--card-fault", "page-bit:5:high"}, {"/R:1"}, 1},
    {"chip_enables_shorted", {"--card", "banks=0x03", "--card-fault", "ce-short:0:1"}, {"/R:1"}, 1},
    {"chip_enable_always_active",
     {"--card", "banks=0x07", "--card-fault", "ce-active:1"},
     {"/R:1"},
     1},
    {"bank_mask_hides_a_chip", {"--card", "banks=0x03", "--card-fault", "mask-bit:1"}, {"/R:1"}, 1},
    // Faults that come and go: a window of page writes, a chip that dies in
    // run 2.
    {"intermittent_data_bit",
     {"--card", "banks=0x01", "--fault", "0:stuck-low:0x08@pages=100-120"},
     {"/R:2"},
     1},
    {"chip_dies_in_run_two", {"--card", "banks=0x01", "--fault", "0:dead@pages=400"}, {"/R:2"}, 1},
    // Keys typed on the keyboard: ESC in a write and in a verify phase, a
    // key of our choosing at the result screen.
    {"esc_in_the_write_phase", {"--card", "banks=0x01", "--keys", "esc@pages=10"}, {"/R:1"}, 4},
    {"esc_in_the_verify_phase", {"--card", "banks=0x01", "--keys", "esc@pages=45"}, {"/R:1"}, 4},
    {"key_at_the_result_screen",
     {"--card", "banks=0x01", "--fault", "0:flip:0x4123:0x01", "--keys", "x@result"},
     {"/R:1"},
     1},
    // The thorough test: without its pauses; with them, finding a coupling
    // of two cells that the five patterns pass over, and ESC at the result
    // screen, which must not reach a pause's poll.
    {"thorough_test", {"--card", "banks=0x01"}, {"/R:1", "/T:0"}, 0},
    {"thorough_test_pauses_find_a_coupling",
     {"--card", "banks=0x01", "--fault", "0:cf-invert:0x0200:0:0x4200:0:up", "--keys",
      "esc@result"},
     {"/R:1", "/T:1"},
     1},
};

// A case that runs longer has hung: the longest takes some 15 s on DOSBox.
const char CASE_SECONDS[] = "180";

struct Settings {
    unsigned jobs = std::thread::hardware_concurrency();
    std::vector<std::string> only;
    std::string wrong_read;
    bool keep = false;
    std::string work;
    std::string font;
};

// The card's bus cycles as each side counts them.
struct Counts {
    bool ok;
    unsigned long long port_reads, port_writes, frame_reads, frame_writes, page_writes;
    std::string text() const {
        return "port reads " + std::to_string(port_reads) + ", port writes " +
               std::to_string(port_writes) + ", frame reads " + std::to_string(frame_reads) +
               ", frame writes " + std::to_string(frame_writes) + ", page writes " +
               std::to_string(page_writes);
    }
    bool operator==(const Counts& o) const {
        return port_reads == o.port_reads && port_writes == o.port_writes &&
               frame_reads == o.frame_reads && frame_writes == o.frame_writes &&
               page_writes == o.page_writes;
    }
};

// The tool's line on standard error.
Counts tool_counts(const std::string& err) {
    Counts c = {};
    size_t at = err.find("dosbox-card: card bus cycles: ");
    if (at == std::string::npos) return c;
    c.ok =
        sscanf(err.c_str() + at,
               "dosbox-card: card bus cycles: port reads %llu, port writes %llu, frame reads "
               "%llu, frame writes %llu, page writes %llu",
               &c.port_reads, &c.port_writes, &c.frame_reads, &c.frame_writes, &c.page_writes) == 5;
    return c;
}

bool json_number(const std::string& json, const std::string& key, unsigned long long& value) {
    size_t at = json.find("\"" + key + "\": ");
    return at != std::string::npos &&
           sscanf(json.c_str() + at + key.size() + 4, "%llu", &value) == 1;
}

// The bench's results file.
Counts bench_counts(const std::string& path) {
    std::string json = read_text(path);
    Counts c = {};
    c.ok = json_number(json, "card_port_reads", c.port_reads) &&
           json_number(json, "card_port_writes", c.port_writes) &&
           json_number(json, "frame_reads", c.frame_reads) &&
           json_number(json, "frame_writes", c.frame_writes) &&
           json_number(json, "page_writes", c.page_writes);
    return c;
}

std::string joined(const std::vector<std::string>& words) {
    std::string s;
    for (const std::string& w : words) s += (s.empty() ? "" : " ") + w;
    return s;
}

std::vector<std::string> with_program_words(std::vector<std::string> argv, const Case& c) {
    argv.insert(argv.end(), c.bench_words.begin(), c.bench_words.end());
    argv.push_back("--");
    argv.insert(argv.end(), c.program_words.begin(), c.program_words.end());
    return argv;
}

struct Verdict {
    bool agree;
    std::string text;
};

Verdict check_case(const Case& c, const Settings& s) {
    std::string dir = s.work + "/" + c.name + "_";
    auto start = std::chrono::steady_clock::now();
    std::vector<std::string> tool = {BANKTEST_DOSBOX_CARD, "--max-seconds", CASE_SECONDS,
                                     "--screenshot", dir + "dosbox.png"};
    if (!s.wrong_read.empty()) tool.insert(tool.end(), {"--wrong-read", s.wrong_read});
    ProcessOutcome dosbox = run_program(with_program_words(tool, c), dir + "dosbox.err");
    double dosbox_seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ProcessOutcome bench =
        run_program(with_program_words({BANKTEST_BENCH, "--headless", "--dos", "--max-seconds",
                                        CASE_SECONDS, "--rom-font", s.font, "--results",
                                        dir + "bench.json", "--screenshot", dir + "bench.png"},
                                       c),
                    dir + "bench.err");
    std::vector<std::string> problems;
    std::string dosbox_err = read_text(dir + "dosbox.err");
    if (dosbox.exit_code != c.exit_code)
        problems.push_back("DOSBox: exit " + std::to_string(dosbox.exit_code) + ", expected " +
                           std::to_string(c.exit_code) + "\n" + dosbox_err);
    if (bench.exit_code != c.exit_code)
        problems.push_back("bench: exit " + std::to_string(bench.exit_code) + ", expected " +
                           std::to_string(c.exit_code) + "\n" + read_text(dir + "bench.err"));
    if (lf_lines(dosbox.output) != lf_lines(bench.output))
        problems.push_back("standard output differs:\n--- DOSBox\n" + lf_lines(dosbox.output) +
                           "--- bench\n" + lf_lines(bench.output));
    Counts on_dosbox = tool_counts(dosbox_err), on_bench = bench_counts(dir + "bench.json");
    if (!on_dosbox.ok)
        problems.push_back("no card bus cycles from DOSBox");
    else if (!on_bench.ok)
        problems.push_back("no card bus cycles in " + dir + "bench.json");
    else if (!(on_dosbox == on_bench))
        problems.push_back("card bus cycles differ:\n  DOSBox " + on_dosbox.text() + "\n  bench  " +
                           on_bench.text());
    std::string pictures = compare_pictures(dir + "dosbox.png", dir + "bench.png");
    if (!pictures.empty()) problems.push_back("pictures differ: " + pictures);
    if (!s.keep)
        for (const char* f : {"dosbox.png", "bench.png", "dosbox.err", "bench.err", "bench.json"})
            remove((dir + f).c_str());
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%.1f", dosbox_seconds);
    std::string command = joined(c.bench_words) + " -- " + joined(c.program_words);
    if (problems.empty())
        return {true, std::string("ok   ") + c.name + ": exit " + std::to_string(bench.exit_code) +
                          ", " + on_bench.text() + "; DOSBox " + seconds + " s"};
    std::string text = std::string("FAIL ") + c.name + " (" + command + "):";
    for (const std::string& p : problems) text += "\n  " + p;
    return {false, text};
}

bool wanted(const Case& c, const Settings& s) {
    if (s.only.empty()) return true;
    for (const std::string& name : s.only)
        if (name == c.name) return true;
    return false;
}

int usage(const char* message) {
    fprintf(stderr,
            "%s\nUsage: banktest-dosbox-card-check [--jobs N] [--only NAME[,NAME...]] "
            "[--wrong-read OFFSET:BIT] [--keep]\n",
            message);
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    Settings s;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        bool has_next = i + 1 < argc;
        if (word == "--jobs" && has_next) {
            s.jobs = (unsigned)atoi(argv[++i]);
        } else if (word == "--only" && has_next) {
            std::string names = argv[++i];
            for (size_t at = 0; at <= names.size();) {
                size_t comma = names.find(',', at);
                if (comma == std::string::npos) comma = names.size();
                s.only.push_back(names.substr(at, comma - at));
                at = comma + 1;
            }
        } else if (word == "--wrong-read" && has_next) {
            s.wrong_read = argv[++i];
        } else if (word == "--keep") {
            s.keep = true;
        } else {
            return usage(("unknown word '" + word + "'").c_str());
        }
    }
    if (s.jobs == 0) s.jobs = 1;
    std::vector<const Case*> cases;
    for (const Case& c : CASES)
        if (wanted(c, s)) cases.push_back(&c);
    if (cases.empty() || cases.size() < s.only.size()) return usage("--only names no case");
    char work[] = "/tmp/banktest-dosbox-card-check.XXXXXX";
    if (!mkdtemp(work)) return usage("cannot make a work folder in /tmp");
    s.work = work;
    s.font = s.work + "/dosbox-font.bin";
    auto start = std::chrono::steady_clock::now();
    // The font DOSBox's BIOS hands out, for the bench to draw with.
    ProcessOutcome font =
        run_program({BANKTEST_DOSBOX_CARD, "--rom-font", s.font, "--", "/?"}, s.work + "/font.err");
    if (font.exit_code != 0) {
        fprintf(stderr, "FAIL: DOSBox's ROM font cannot be had:\n%s",
                read_text(s.work + "/font.err").c_str());
        return 1;
    }
    std::atomic<size_t> next(0);
    std::mutex print;
    size_t failed = 0;
    std::vector<std::thread> workers;
    for (unsigned j = 0; j < s.jobs && j < cases.size(); j++)
        workers.emplace_back([&] {
            for (size_t i; (i = next++) < cases.size();) {
                Verdict v = check_case(*cases[i], s);
                std::lock_guard<std::mutex> lock(print);
                if (!v.agree) failed++;
                printf("%s\n", v.text.c_str());
                fflush(stdout);
            }
        });
    for (std::thread& t : workers) t.join();
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!s.keep) {
        remove(s.font.c_str());
        remove((s.work + "/font.err").c_str());
        rmdir(work);
    }
    if (failed) {
        printf(
            "dosbox-card check: %zu of %zu cases differ between DOSBox and the bench (%.0f s)%s\n",
            failed, cases.size(), seconds, s.keep ? ("; files in " + s.work).c_str() : "");
        return 1;
    }
    printf("dosbox-card check: all %zu cases agree between DOSBox and the bench (%.0f s)\n",
           cases.size(), seconds);
    return 0;
}
