// Parsing of the bench options; every number goes through bench_parse_number.
#include "bench/options.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <numeric>

#include "bench/fault_options.h"
#include "bench/number.h"
#include "bench/option_text.h"
#include "bench/program_words.h"

// The build names its BANKTEST.COM; a build of the options alone (the
// command-line fuzzer) looks in the current directory.
#ifndef BANKTEST_COM_PATH
#define BANKTEST_COM_PATH "BANKTEST.COM"
#endif

namespace {

struct Parse {
    BenchOptions* out;
    std::string* error;
    bool dip_given;
    bool dip_high_given;
    bool fault_given[SIMCARD_BANKS];
    std::string fault_word[SIMCARD_BANKS];  // the --fault value that gave each bank its fault
    std::string dos_only_word;              // the first option that needs --dos, "" for none
    std::string ram_word;
};

bool fail(Parse& p, const std::string& word, const std::string& expected) {
    *p.error = "'" + word + "': expected " + expected;
    return false;
}

// D000 or E000, with or without 0x, in either case.
bool parse_segment(const std::string& v, uint16_t& seg) {
    if (strcasecmp(v.c_str(), "D000") == 0 || strcasecmp(v.c_str(), "0xD000") == 0)
        seg = 0xD000;
    else if (strcasecmp(v.c_str(), "E000") == 0 || strcasecmp(v.c_str(), "0xE000") == 0)
        seg = 0xE000;
    else
        return false;
    return true;
}

bool parse_card(Parse& p, const std::string& value) {
    SimCardConfig& c = p.out->card;
    for (const std::string& item : bench_split(value, ',')) {
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            return fail(p, item,
                        "KEY=VALUE with KEY base, hw, build, banks, frame, dip or dip-high");
        std::string key = item.substr(0, eq), v = item.substr(eq + 1);
        uint64_t n = 0;
        if (key == "base") {
            if (!bench_parse_number(v, 0xFFF8, n)) return fail(p, item, "an I/O base 0x0-0xFFF8");
            c.base = (uint16_t)n;
        } else if (key == "hw" || key == "build" || key == "banks") {
            if (!bench_parse_number(v, 0xFF, n)) return fail(p, item, "a byte 0x00-0xFF");
            (key == "hw" ? c.hw_version : key == "build" ? c.build_id : c.bank_mask) = (uint8_t)n;
        } else if (key == "frame") {
            if (v == "none")
                c.frame_seg = 0;
            else if (!parse_segment(v, c.frame_seg))
                return fail(p, item, "frame=D000, frame=E000 or frame=none");
        } else if (key == "dip") {
            if (!bench_parse_number(v, 0x0F, n))
                return fail(p, item, "DIP switches 1-4 as 0x0-0xF");
            c.dip_low = (uint8_t)n;
            p.dip_given = true;
        } else if (key == "dip-high") {
            if (!bench_parse_number(v, 0x03, n))
                return fail(p, item, "DIP switches 5-6 as 0x0-0x3");
            c.dip_high = (uint8_t)n;
            p.dip_high_given = true;
        } else {
            return fail(p, item,
                        "KEY=VALUE with KEY base, hw, build, banks, frame, dip or dip-high");
        }
    }
    return true;
}

// The bank a --fault word was taken for: the number before its first ':'.
bool note_fault_word(Parse& p, const std::string& value) {
    uint64_t bank = 0;
    if (bench_parse_number(value.substr(0, value.find(':')), SIMCARD_BANKS - 1, bank))
        p.fault_word[bank] = value;
    p.out->fault_words.push_back(value);
    return true;
}

bool parse_key_name(const std::string& key, SimScriptedKey& k) {
    uint64_t code = 0;
    k = SimScriptedKey{{0, 0}, 1, 0};
    if (key == "esc")
        k.codes[0] = 27;
    else if (key == "enter")
        k.codes[0] = 13;
    else if (key == "space")
        k.codes[0] = ' ';
    else if (key.size() == 1 && std::isalnum((unsigned char)key[0]))
        k.codes[0] = (uint8_t)key[0];
    else if (key.rfind("ext:", 0) == 0 && bench_parse_number(key.substr(4), 0xFF, code)) {
        k.codes[0] = 0xE0;
        k.codes[1] = (uint8_t)code;
        k.count = 2;
    } else {
        return false;
    }
    return true;
}

bool parse_keys(Parse& p, const std::string& value) {
    const char* expected =
        "KEY@pages=N or KEY@result with KEY esc, enter, space, a letter, a digit or ext:CODE";
    for (const std::string& item : bench_split(value, ',')) {
        size_t at = item.find('@');
        if (at == std::string::npos) return fail(p, item, expected);
        std::string when = item.substr(at + 1);
        SimScriptedKey k;
        if (!parse_key_name(item.substr(0, at), k)) return fail(p, item, expected);
        if (when == "result") {
            p.out->result_keys.push_back(k);
            p.out->result_key_words.push_back(item);
            continue;
        }
        if (when.rfind("pages=", 0) != 0) return fail(p, item, expected);
        if (!bench_parse_number(when.substr(6), 0xFFFFFFFFu, k.at_pages))
            return fail(p, item, "a page count N after @pages=");
        p.out->keys.push_back(k);
        p.out->key_words.push_back(item);
    }
    return true;
}

// The console releases keys in script order: the script is sorted by page
// count, keys of the same count keeping the order they were given in.
void sort_keys(BenchOptions& o) {
    std::vector<size_t> order(o.keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&o](size_t a, size_t b) { return o.keys[a].at_pages < o.keys[b].at_pages; });
    std::vector<SimScriptedKey> keys;
    std::vector<std::string> words;
    for (size_t i : order) {
        keys.push_back(o.keys[i]);
        words.push_back(o.key_words[i]);
    }
    o.keys = keys;
    o.key_words = words;
}

bool names_com_file(const std::string& word) {
    return word.size() > 4 && strcasecmp(word.c_str() + word.size() - 4, ".com") == 0;
}

bool ends_with_png(const std::string& path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

bool parse_screenshot(Parse& p, const std::string& value) {
    const char* expected = "FILE.png, FILE.png@pages=N with N 1 or more, or none";
    if (value == "none") {
        p.out->no_screenshot = true;
        return true;
    }
    std::string path = value;
    uint64_t pages = 0;
    if (!bench_take_pages_suffix(path, pages)) return fail(p, value, expected);
    BenchShot shot = {path, pages != 0, pages};
    if (!ends_with_png(shot.path)) return fail(p, value, expected);
    p.out->screenshots.push_back(shot);
    return true;
}

bool parse_bus_speed(Parse& p, const std::string& value) {
    if (value == "isa")
        p.out->bus_speed = BENCH_BUS_ISA;
    else if (value == "max")
        p.out->bus_speed = BENCH_BUS_MAX;
    else
        return fail(p, value, "isa or max");
    return true;
}

bool parse_results(Parse& p, const std::string& value) {
    if (value.size() <= 5 || strcasecmp(value.c_str() + value.size() - 5, ".json") != 0)
        return fail(p, value, "a results file FILE.json");
    p.out->results_path = value;
    return true;
}

// A word that looks like an option but is none: program words come after
// "--", so a typo of a bench option is not handed on unseen.
bool refuse_dash_word(Parse& p, const std::string& word) {
    *p.error =
        "'" + word + "': not a bench option; put program words after '--', e.g. ./run -- " + word;
    return false;
}

// What no single word shows: a fault on a bank the card lacks, a screenshot
// file together with none, an option of DOS runs without --dos, one output
// file named twice.
bool check_combination(Parse& p) {
    BenchOptions& o = *p.out;
    for (int bank = 0; bank < SIMCARD_BANKS; bank++) {
        if (!p.fault_given[bank]) continue;
        const std::string& word = p.fault_word[bank];
        if (!o.card.present) return fail(p, word, "a card (--no-card has none to make faulty)");
        if (!(o.card.bank_mask >> bank & 1))
            return fail(p, word,
                        "an installed bank: bank " + std::to_string(bank) +
                            " is not in the card's banks mask");
    }
    if (o.no_screenshot && !o.screenshots.empty())
        return fail(p, "--screenshot none",
                    "either screenshots or none, not both (--screenshot " + o.screenshots[0].path +
                        " is given too)");
    if (!o.dos && !p.dos_only_word.empty())
        return fail(p, p.dos_only_word, "--dos as well: it applies only to a DOS program");
    std::vector<std::string> outputs;
    for (const BenchShot& s : o.screenshots) outputs.push_back(s.path);
    if (!o.results_path.empty()) outputs.push_back(o.results_path);
    for (size_t i = 0; i < outputs.size(); i++)
        for (size_t j = i + 1; j < outputs.size(); j++)
            if (outputs[i] == outputs[j]) return fail(p, outputs[i], "each output file named once");
    sort_keys(o);
    return true;
}

}  // namespace

bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error) {
    out = BenchOptions{};
    out.card = SIMCARD_DEFAULTS;
    out.dos_file = BANKTEST_COM_PATH;
    out.dos_max_seconds = BENCH_DOS_MAX_SECONDS;
    Parse p = {&out, &error, false, false, {}, {}, "", ""};
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        if (options_done || word.empty() || word[0] != '-') {
            out.program_args.push_back(word);
            continue;
        }
        if (word == "--") {
            options_done = true;
            continue;
        }
        if (word == "-h") {
            out.help = true;
            continue;
        }
        if (word.rfind("--", 0) != 0) return refuse_dash_word(p, word);
        std::string name = word, value;
        bool has_value = false;
        size_t eq = word.find('=');
        if (eq != std::string::npos) {
            name = word.substr(0, eq);
            value = word.substr(eq + 1);
            has_value = true;
        }
        auto need_value = [&]() -> bool {
            if (has_value) return true;
            if (i + 1 >= argc) return fail(p, word, "a value after " + name);
            value = argv[++i];
            has_value = true;
            return true;
        };
        bool ok = true;
        bool dos_only = name == "--max-instructions" || name == "--max-seconds" ||
                        name == "--exact-cycles" || name == "--count-instructions";
        if (dos_only && p.dos_only_word.empty()) p.dos_only_word = word;
        if (name == "--help" && !has_value)
            out.help = true;
        else if (name == "--version" && !has_value)
            out.version = true;
        else if (name == "--results")
            ok = need_value() && parse_results(p, value);
        else if (name == "--no-card" && !has_value)
            out.card.present = false;
        else if (name == "--dos") {
            out.dos = true;
            if (has_value) ok = !value.empty() || fail(p, word, "a file name after --dos=");
            if (has_value && ok) out.dos_file = value;
            // Program words never end in .COM, so the next word is the file.
            if (!has_value && i + 1 < argc && names_com_file(argv[i + 1])) out.dos_file = argv[++i];
        } else if (name == "--max-instructions") {
            uint64_t n = 0;
            ok = need_value() && ((bench_parse_number(value, UINT64_MAX, n) && n > 0) ||
                                  fail(p, word, "an instruction count of at least 1"));
            out.dos_max_instructions = n;
        } else if (name == "--max-seconds") {
            uint64_t n = 0;
            ok = need_value() && ((bench_parse_number(value, 1000000, n) && n > 0) ||
                                  fail(p, word, "a number of seconds 1-1000000"));
            out.dos_max_seconds = (double)n;
        } else if (name == "--exact-cycles" && !has_value) {
            out.dos_exact_cycles = true;
        } else if (name == "--count-instructions" && !has_value)
            out.count_instructions = true;
        else if (name == "--card")
            ok = need_value() && parse_card(p, value);
        else if (name == "--fault")
            ok = need_value() && bench_parse_bank_fault(value, out.card, p.fault_given, error) &&
                 note_fault_word(p, value);
        else if (name == "--card-fault") {
            ok = need_value() && bench_parse_board_fault(value, out.card, error);
            if (ok) out.card_fault_words.push_back(value);
        } else if (name == "--ram") {
            ok = need_value() && (parse_segment(value, out.ram_seg) ||
                                  fail(p, value, "a RAM segment D000 or E000"));
            p.ram_word = value;
        } else if (name == "--keys")
            ok = need_value() && parse_keys(p, value);
        else if (name == "--screenshot")
            ok = need_value() && parse_screenshot(p, value);
        else if (name == "--bus-speed")
            ok = need_value() && parse_bus_speed(p, value);
        else if (name == "--headless" && !has_value)
            out.headless = true;
        else
            ok = fail(p, word, "a bench option (see --help)");
        if (!ok) return false;
    }
    if (out.help || out.version) return true;
    if (out.ram_seg && out.card.present && out.ram_seg == out.card.frame_seg)
        return fail(p, p.ram_word, "a RAM segment other than the card's page frame");
    if (!check_combination(p)) return false;
    if (!bench_check_program_words(out.program_args, error)) return false;
    if (!p.dip_given) out.card.dip_low = simcard_dip_for_base(out.card.base);
    if (!p.dip_high_given) out.card.dip_high = simcard_dip_for_frame(out.card.frame_seg);
    return true;
}

// The fault kinds come from the fault tables.
const char* bench_usage() {
    static const std::string text =
        std::string() +
        "Usage: ./run [bench options] [--] [program arguments]\n"
        "Runs BANKTEST on the simulated PC. Numbers take 0x-hex or decimal.\n"
        "\n"
        "  --card KEY=VALUE[,KEY=VALUE...]  the simulated card:\n"
        "        base (0x268), hw (0x11), build (0x08), banks (0x0F),\n"
        "        frame (D000, E000 or none), dip (switches 1-4), dip-high (5-6);\n"
        "        the switches follow base and frame unless given; the card's 8\n"
        "        ports may not overlap the VGA's 3C0h-3DFh or another device's.\n"
        "        e.g. --card base=0x218,banks=0xFF,frame=E000\n"
        "  --no-card                        no card in the machine\n"
        "  --fault BANK:KIND[:ARGS][@pages=N[-M]]  make an installed bank's chip\n"
        "        faulty (one per bank); ADDR is inside the bank, 0-0x7FFFF:\n" +
        bench_fault_kinds_help(BENCH_CHIP_FAULTS, 10, 80) +
        "        e.g. --fault 2:float --fault 3:stuck-low:0x08 --fault 1:flip:0x4123:0x01\n"
        "  --card-fault KIND[:ARGS][@pages=N[-M]]  a fault of the board (repeatable,\n"
        "        up to 8):\n" +
        bench_fault_kinds_help(BENCH_BOARD_FAULTS, 10, 80) +
        "        Two chips driving at once give the AND of their bytes. @pages=N (1 or\n"
        "        more): the fault appears at the Nth page-register write; @pages=N-M\n"
        "        (N <= M): it is there from the Nth to the Mth only.\n"
        "        e.g. --card-fault ce-short:1:2 --card-fault page-bit:6:low@pages=200\n"
        "  --ram SEG                        16 KB of plain RAM, not the card, at D000\n"
        "        or E000 (not the card's frame)\n"
        "  --keys KEY@WHEN[,...]            press KEY: esc, enter, space, a letter or\n"
        "        digit, ext:CODE; WHEN is pages=N (once the page register has been\n"
        "        written N times; keys are pressed in the order of N) or result (at\n"
        "        the wait for the key that ends the result screen, also in a window)\n"
        "        e.g. --keys esc@pages=40   --keys enter@result\n"
        "  --dos [FILE]                     run the DOS program FILE (a .COM; default\n"
        "        the BANKTEST.COM of the build) on the simulated PC through the CPU\n"
        "        emulator instead of the native build; --dos=FILE for any name\n"
        "  --max-instructions N, --max-seconds S  with --dos: end the run (status 75)\n"
        "        past N instructions (no limit unless given) or S seconds (default\n"
        "        600; the largest real run, eight banks at 99 runs, took about 200 s)\n"
        "  --exact-cycles                   with --dos: make every read of a healthy\n"
        "        page a counted bus cycle too (slower; always so while logging)\n"
        "  --count-instructions             with --dos: count the instructions per\n"
        "        tested byte of healthy page steps (slower)\n"
        "  --screenshot FILE.png[@pages=N]  save the picture as a PNG (repeatable):\n"
        "        at the wait for the key that ends the result screen, or once the\n"
        "        page register has been written N times; 'none' saves nothing.\n"
        "        Nothing is saved for a program that never set a graphics mode.\n"
        "        e.g. --screenshot run.png --screenshot early.png@pages=100\n"
        "  --results FILE.json              write the run's inputs and results as one\n"
        "        JSON object (see docs/results.md)\n"
        "  --headless                       no window even when a display is there;\n"
        "        headless runs save the final picture to build/screen.png unless\n"
        "        --screenshot names another file or none\n"
        "  --bus-speed isa|max              isa: every page-frame byte takes about\n"
        "        720 ns as on an 8-bit ISA bus; max: as fast as the host can.\n"
        "        Default: isa with a window, max headless\n"
        "  -h, --help                       this text\n"
        "  --version                        the bench's version\n"
        "\n"
        "Program words start with '/' or a digit and need no '--' (./run /R:1);\n"
        "any other word that starts with '-' must come after '--' (./run -- -3).\n"
        "Output files are written beside their final name and renamed into place;\n"
        "a path that exists and is no regular file is refused.\n"
        "\n"
        "Program words must fit a DOS command line: no blank, tab or CR in a word,\n"
        "and 126 characters in all with a blank before each word.\n"
        "With a display (and no --headless) the picture is shown in a window as it\n"
        "is drawn; keys typed there go to the program, and the key that ends the\n"
        "result screen comes from you (or from --keys KEY@result). Window keys:\n"
        "  Ctrl+Alt+S  save a screenshot beside the bench (build/shot-N.png)\n"
        "  Ctrl+Alt+B  switch the bus speed between isa and max\n"
        "\n"
        "Exit status: the program's exit code (0 PASS, 1 no card or errors found,\n"
        "2 legacy firmware, 3 no page frame, 4 aborted; BANKTEST.COM also 5: needs\n"
        "a 386, 6: not enough memory); 64 a bad bench option or output path, 70 a\n"
        "bench error (also an output or standard output that cannot be written),\n"
        "75 a DOS run cut short by its time or instruction limit, 130 the window\n"
        "closed or SIGINT, 143 SIGTERM. ./run and ./test give 69 when the build or\n"
        "set-up fails.\n";
    return text.c_str();
}
