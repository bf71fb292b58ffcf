// The bench options: one table row per option drives the parse loop, the
// check for options of DOS runs and --help; every number goes through
// bench_parse_number.
#include "bench/cli/options.h"

#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "bench/cli/exit_codes.h"
#include "bench/cli/fault_options.h"
#include "bench/cli/number.h"
#include "bench/cli/option_text.h"
#include "bench/cli/program_words.h"
#include "simpc/rom.h"

// The build names its BANKTEST.EXE; a build of the options alone (the
// command-line fuzzer) looks in the current directory.
#ifndef BANKTEST_EXE_PATH
#define BANKTEST_EXE_PATH "BANKTEST.EXE"
#endif
// Turns the bench's argv into one BenchOptions or one error message, and builds the usage text
// from the same table. The loop in bench_parse_options matches a word to an OptionRow, gathers its
// value and calls the row's handler, which writes to the result and to a Parse record that
// remembers words for later messages. Rules that involve several options are checked after the
// loop, because options may come in any order. Switch settings not given are then derived from the
// card's base and frame, and the board faults are tested last, against the finished card. The
// first refusal ends the parse.
const char BENCH_BANKTEST_EXE[] = BANKTEST_EXE_PATH;

namespace {

// State of one bench_parse_options call, shared by the handlers and the checks after the loop. It
// points at the caller's result and error string and owns neither. The words are kept as typed so
// that a later refusal can quote them.
struct Parse {
    BenchOptions* out;
    std::string* error;
    // A flag is needed because dip=0x0 is a valid setting: the value alone cannot tell a given 0
    // from none, and the derived switches would overwrite it. The same holds for dip_high_given.
    bool dip_given;
    bool dip_high_given;
    // Indexed by bank, like fault_word. take_fault hands it to the fault parser, and
    // check_combination reads it to find the banks to check.
    bool fault_given[SIMCARD_BANKS];
    std::string fault_word[SIMCARD_BANKS];  // the --fault value that gave each bank its fault
    std::string dos_only_word;              // the first option that needs --dos, "" for none
    std::string ram_word;
    std::string card_word;                   // the first --card or --card-fault value, "" for none
    std::vector<std::string> card_settings;  // every KEY=VALUE of the --card words so far
    std::string dos_word;                    // the --dos word (and its file), "" for none
};

// Returns false in every case, so a handler can refuse with a single return statement. For
// example, the word fast and the text "isa or max" give: 'fast': expected isa or max.
bool fail(Parse& p, const std::string& word, const std::string& expected) {
    *p.error = "'" + word + "': expected " + expected;
    return false;
}

// One option word as the parse loop found it: the word itself (for
// messages), and its value, from after '=' or from the next word.
struct OptionWord {
    std::string word;
    std::string value;
    bool has_value;
};

// D000 or E000 in either case, or the segment as a number (0xD000, 53248).
bool parse_segment(const std::string& v, uint16_t& seg) {
    uint64_t n = 0;
    // The bare names are compared first, since a hex number needs its 0x prefix and D000 alone is
    // not written as one.
    if (strcasecmp(v.c_str(), "D000") == 0)
        n = 0xD000;
    else if (strcasecmp(v.c_str(), "E000") == 0)
        n = 0xE000;
    else if (!bench_parse_number(v, 0xFFFF, n))
        return false;
    // A number that parses must still be one of the two segments: 53248 is 0xD000 and passes,
    // 53249 does not. On a refusal seg keeps its old value.
    if (n != 0xD000 && n != 0xE000) return false;
    seg = (uint16_t)n;
    return true;
}

// A setting of the card given before, in this --card word or an earlier one.
const std::string* earlier_card_setting(const Parse& p, const std::string& key) {
    // The '=' is part of the comparison, so that key dip does not match an earlier dip-high=1. The
    // pointer returned leads into card_settings and holds only until the next push_back.
    for (const std::string& item : p.card_settings)
        if (item.compare(0, key.size() + 1, key + "=") == 0) return &item;
    return nullptr;
}

// Several --card words add up: each setting goes straight into the card as it is read, and
// settings not named keep their defaults. A refusal midway leaves the earlier settings written, so
// the result must not be used after false.
bool take_card(Parse& p, const OptionWord& w) {
    const std::string& value = w.value;
    // Kept for the message when --no-card is given as well; the first value is enough for that.
    if (p.card_word.empty()) p.card_word = value;
    SimCardConfig& c = p.out->card;
    for (const std::string& item : bench_split(value, ',')) {
        if (item.empty())
            return fail(p, value,
                        "KEY=VALUE[,KEY=VALUE...] without an empty setting (a comma at an end, "
                        "or two together)");
        size_t eq = item.find('=');
        if (eq == std::string::npos)
            return fail(p, item,
                        "KEY=VALUE with KEY base, hw, build, banks, frame, dip or dip-high");
        // Only the first '=' separates key from value; a further one stays in the value and is
        // judged by the key's own check.
        std::string key = item.substr(0, eq), v = item.substr(eq + 1);
        // This lookup has to come before the item is recorded below, or each setting would find
        // itself and be refused as a repeat.
        if (const std::string* earlier = earlier_card_setting(p, key))
            return fail(p, item,
                        "each card setting once: " + key + " is given already (" + *earlier + ")");
        p.card_settings.push_back(item);
        uint64_t n = 0;
        if (key == "base") {
            // The card has 8 ports, so the highest base is 0xFFF8: its last port is then 0xFFF8 +
            // 7 = 0xFFFF.
            if (!bench_parse_number(v, 0xFFF8, n)) return fail(p, item, "an I/O base 0x0-0xFFF8");
            c.base = (uint16_t)n;
        } else if (key == "hw" || key == "build" || key == "banks") {
            // The three byte-wide settings share one range check, which also makes the cast
            // lossless. The conditional expression below picks the field that is assigned.
            if (!bench_parse_number(v, 0xFF, n)) return fail(p, item, "a byte 0x00-0xFF");
            (key == "hw" ? c.hw_version : key == "build" ? c.build_id : c.bank_mask) = (uint8_t)n;
        } else if (key == "frame") {
            // A frame of 0 means none. parse_segment yields only 0xD000 or 0xE000, so 0 cannot be
            // mistaken for a real segment.
            if (v == "none")
                c.frame_seg = 0;
            else if (!parse_segment(v, c.frame_seg))
                return fail(p, item, "frame=D000, frame=E000 or frame=none");
        } else if (key == "dip") {
            // Four switches, one bit each, hence the limit 0x0F; dip-high has two switches and the
            // limit 0x03.
            if (!bench_parse_number(v, 0x0F, n))
                return fail(p, item, "DIP switches 1-4 as 0x0-0xF");
            c.dip_low = (uint8_t)n;
            // Stops bench_parse_options from replacing this value with the one derived from the
            // base.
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
    // For 2:float the text before the colon is 2, so the word is filed under bank 2. Without a
    // colon, find gives npos and the whole value is tried as the number. The limit SIMCARD_BANKS -
    // 1 keeps the index inside fault_word.
    uint64_t bank = 0;
    if (bench_parse_number(value.substr(0, value.find(':')), SIMCARD_BANKS - 1, bank))
        p.fault_word[bank] = value;
    p.out->fault_words.push_back(value);
    return true;
}

// Fills k with the codes of one key name and returns false for an unknown name; the caller sets
// the page count afterwards. A letter keeps its case, so a and A are different keys.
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
        // An ext: key is two codes, 0xE0 and then the given one: ext:72 becomes 0xE0, 0x48. It is
        // the only name that raises the count to 2.
        k.codes[0] = 0xE0;
        k.codes[1] = (uint8_t)code;
        k.count = 2;
    } else {
        return false;
    }
    return true;
}

// Sorts the items into two pairs of lists: esc@pages=40,enter@result puts esc into keys and enter
// into result_keys. Each key list has a word list beside it, and the two must grow together
// because they are matched by index.
bool take_keys(Parse& p, const OptionWord& w) {
    const std::string& value = w.value;
    const char* expected =
        "KEY@pages=N or KEY@result with KEY esc, enter, space, a letter, a digit or ext:CODE";
    for (const std::string& item : bench_split(value, ',')) {
        if (item.empty())
            return fail(p, value,
                        "KEY@WHEN[,KEY@WHEN...] without an empty key (a comma at an end, or two "
                        "together)");
        size_t at = item.find('@');
        if (at == std::string::npos) return fail(p, item, expected);
        std::string when = item.substr(at + 1);
        SimScriptedKey k;
        if (!parse_key_name(item.substr(0, at), k)) return fail(p, item, expected);
        // Result keys have no page count. They stay in the order given, and sort_keys does not
        // touch them.
        if (when == "result") {
            p.out->result_keys.push_back(k);
            p.out->result_key_words.push_back(item);
            continue;
        }
        if (when.rfind("pages=", 0) != 0) return fail(p, item, expected);
        // A count of 0 parses as a number, so it needs its own test; the first page-register write
        // counts as 1.
        if (!bench_parse_number(when.substr(6), 0xFFFFFFFFu, k.at_pages) || k.at_pages == 0)
            return fail(p, item, "a page count N of 1 to 4294967295 after @pages=");
        p.out->keys.push_back(k);
        p.out->key_words.push_back(item);
    }
    return true;
}

// The console releases keys in script order: the script is sorted by page
// count, keys of the same count keeping the order they were given in.
void sort_keys(BenchOptions& o) {
    // Positions are sorted instead of the keys, so that the same order can be applied to keys and
    // key_words. For page counts 5, 2, 5 the order becomes 1, 0, 2: the stable sort leaves the two
    // keys at 5 as they were.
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

// More than four characters are required, so a bare .com or .exe does not count as a file name.
// The length test also keeps the pointer below inside the word.
bool names_program_file(const std::string& word) {
    if (word.size() <= 4) return false;
    const char* extension = word.c_str() + word.size() - 4;
    return strcasecmp(extension, ".com") == 0 || strcasecmp(extension, ".exe") == 0;
}

// The word after --dos is its file when it names a .COM or .EXE or any
// path that exists, so that an existing program of another name is run (or refused),
// never passed over for the build's own BANKTEST.EXE.
bool names_dos_file(const std::string& word) {
    // Only the success of stat matters; what it fills in is not read.
    struct stat st;
    // A word starting with '-' is never taken as the file, even if such a file exists: --dos
    // --headless stays two options. --dos=FILE is the way to give such a name.
    return !word.empty() && word[0] != '-' &&
           (names_program_file(word) || stat(word.c_str(), &st) == 0);
}

// The case of the extension does not matter, but a name must stand before it.
bool ends_with_png(const std::string& path) {
    return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".png") == 0;
}

// Each call adds one picture or sets the none flag. Giving both is not noticed here but in
// check_combination, since either may come first.
bool take_screenshot(Parse& p, const OptionWord& w) {
    const std::string& value = w.value;
    const char* expected = "FILE.png, FILE.png@pages=N with N 1 to 4294967295, or none";
    if (value == "none") {
        p.out->no_screenshot = true;
        return true;
    }
    std::string path = value;
    // Stays 0 when the value has no @pages suffix, and so doubles as the sign for a picture taken
    // at the result screen.
    uint64_t pages = 0;
    if (!bench_take_pages_suffix(path, pages)) return fail(p, value, expected);
    // The extension is tested on the path left after the suffix is taken: early.png@pages=100 as a
    // whole does not end in .png.
    BenchShot shot = {path, pages != 0, pages};
    if (!ends_with_png(shot.path)) return fail(p, value, expected);
    p.out->screenshots.push_back(shot);
    return true;
}

// A repeated --bus-speed is accepted and the last one counts. Without the option the field stays
// BENCH_BUS_DEFAULT, the zero value.
bool take_bus_speed(Parse& p, const OptionWord& w) {
    const std::string& value = w.value;
    if (value == "isa")
        p.out->bus_speed = BENCH_BUS_ISA;
    else if (value == "max")
        p.out->bus_speed = BENCH_BUS_MAX;
    else
        return fail(p, value, "isa or max");
    return true;
}

bool take_results(Parse& p, const OptionWord& w) {
    const std::string& value = w.value;
    if (value.size() <= 5 || strcasecmp(value.c_str() + value.size() - 5, ".json") != 0)
        return fail(p, value, "a results file FILE.json");
    // An accepted path is never empty, so a non-empty results_path shows that the option was given
    // before. take_error_map uses its path in the same way.
    if (!p.out->results_path.empty())
        return fail(p, value,
                    "one results file (--results " + p.out->results_path + " is given too)");
    p.out->results_path = value;
    return true;
}

bool take_error_map(Parse& p, const OptionWord& w) {
    if (!ends_with_png(w.value)) return fail(p, w.value, "an error map FILE.png");
    if (!p.out->error_map_path.empty())
        return fail(p, w.value,
                    "one error map (--error-map " + p.out->error_map_path + " is given too)");
    p.out->error_map_path = w.value;
    return true;
}

// Clears only the present flag; the other card fields keep their values, so later checks must look
// at present first.
bool take_no_card(Parse& p, const OptionWord&) {
    p.out->card.present = false;
    return true;
}
bool take_dos(Parse& p, const OptionWord& w) {
    // Rebuilds the option as it was typed. A file from the next word is joined with a blank, while
    // --dos=FILE already has it in the word and is used as it stands.
    std::string given =
        w.word.find('=') == std::string::npos && w.has_value ? w.word + " " + w.value : w.word;
    if (!p.dos_word.empty())
        return fail(p, given, "one --dos: " + p.dos_word + " is given already");
    p.dos_word = given;
    p.out->dos = true;
    // With no value, dos_file keeps the build's program that bench_parse_options put there before
    // the loop.
    if (!w.has_value) return true;
    // Reached by --dos= with nothing behind it, which has a value, but an empty one.
    if (w.value.empty()) return fail(p, w.word, "a file name after --dos=");
    p.out->dos_file = w.value;
    return true;
}
bool take_max_instructions(Parse& p, const OptionWord& w) {
    uint64_t n = 0;
    // 0 means no limit in BenchOptions, so it is refused as a given count. The assignment below
    // runs on a refusal too, but the false result ends the parse.
    bool ok = (bench_parse_number(w.value, UINT64_MAX, n) && n > 0) ||
              fail(p, w.word, "an instruction count of 1 to 18446744073709551615");
    p.out->dos_max_instructions = n;
    return ok;
}
bool take_max_seconds(Parse& p, const OptionWord& w) {
    uint64_t n = 0;
    bool ok = (bench_parse_number(w.value, 1000000, n) && n > 0) ||
              fail(p, w.word, "a number of seconds 1 to 1000000");
    // One option sets both limits. They differ only when it is absent: the DOS limit then keeps
    // its default and the native one stays 0, for none.
    p.out->dos_max_seconds = p.out->native_max_seconds = (double)n;
    return ok;
}
bool take_exact_cycles(Parse& p, const OptionWord&) {
    p.out->dos_exact_cycles = true;
    return true;
}
bool take_uncounted_frame_reads(Parse& p, const OptionWord&) {
    p.out->dos_uncounted_frame_reads = true;
    return true;
}
bool take_count_instructions(Parse& p, const OptionWord&) {
    p.out->count_instructions = true;
    return true;
}
bool take_fault(Parse& p, const OptionWord& w) {
    // The order matters: the word is recorded only once the fault has been accepted. The fault
    // parser gets the error string itself, so fail is not called here.
    return bench_parse_bank_fault(w.value, p.out->card, p.fault_given, *p.error) &&
           note_fault_word(p, w.value);
}
bool take_card_fault(Parse& p, const OptionWord& w) {
    // Shares card_word with --card, so a single test in check_combination refuses --no-card beside
    // either option.
    if (p.card_word.empty()) p.card_word = w.value;
    if (!bench_parse_board_fault(w.value, p.out->card, *p.error)) return false;
    // Added only after the fault was accepted, because faults_can_act expects card_fault_words[i]
    // to be the word of board_faults[i].
    p.out->card_fault_words.push_back(w.value);
    return true;
}
bool take_ram(Parse& p, const OptionWord& w) {
    // A second --ram is refused even when it names the same segment.
    if (!p.ram_word.empty())
        return fail(p, w.value, "one --ram: --ram " + p.ram_word + " is given already");
    p.ram_word = w.value;
    return parse_segment(w.value, p.out->ram_seg) || fail(p, w.value, "a RAM segment D000 or E000");
}
// The glyphs of another video BIOS (tools/dosbox-card --rom-font writes
// DOSBox's): exactly the ROM's 128 glyphs of 8 rows.
bool take_rom_font(Parse& p, const OptionWord& w) {
    const char* expected = "a font file of 1024 bytes (128 glyphs of 8 rows)";
    FILE* file = fopen(w.value.c_str(), "rb");
    if (!file)
        return fail(p, w.value, std::string(expected) + "; cannot open it: " + strerror(errno));
    // One byte more than a valid file holds. A longer file then reads 1025 bytes and fails the
    // exact test below, with no need to ask for its size first.
    std::vector<uint8_t> glyphs(SIMROM_FONT_GLYPHS * 8 + 1);
    size_t n = fread(glyphs.data(), 1, glyphs.size(), file);
    // The error state has to be read before fclose, after which the stream may no longer be used.
    bool read_error = ferror(file);
    fclose(file);
    if (read_error || n != SIMROM_FONT_GLYPHS * 8) return fail(p, w.value, expected);
    // Drops the spare byte, leaving 1024 bytes of glyphs.
    glyphs.resize(n);
    p.out->rom_font = glyphs;
    p.out->rom_font_path = w.value;
    return true;
}
bool take_headless(Parse& p, const OptionWord&) {
    p.out->headless = true;
    return true;
}
// Only sets a flag, so the loop goes on and a bad word after --help is still refused. The checks
// after the loop are skipped. --version works the same way.
bool take_help(Parse& p, const OptionWord&) {
    p.out->help = true;
    return true;
}
bool take_version(Parse& p, const OptionWord&) {
    p.out->version = true;
    return true;
}

// How an option takes its value: none (a word with '=' is no option), one
// after '=' or in the next word, or a DOS file after '=' or in the next word
// when that word names a .COM or .EXE (program words never do).
enum OptionValue { VALUE_NONE, VALUE_NEEDED, VALUE_PROGRAM_FILE };

// Adding an option takes a row here and a handler. The handler gets the value already separated
// from the name; it must leave a message in the error string when it returns false.
struct OptionRow {
    const char* name;
    // Compared with the whole word, so a short spelling cannot carry a value after '='.
    const char* short_name;  // a one-dash spelling, or null
    OptionValue takes;
    const char* value;  // the value as --help shows it, null for none
    // Not enforced while parsing, since --dos may come later: the loop notes the first such word
    // and check_combination decides.
    bool dos_only;      // refused without --dos
    bool (*parse)(Parse& p, const OptionWord& w);
    // The --help text: its first line beside the option, the rest indented
    // below. Null: the option shares the row above's text and is named on
    // its line.
    const char* help;
    // A fault option's kinds, listed from the fault tables below `help`,
    // and the text that follows them.
    const BenchFaultGroup* kinds = nullptr;
    // Must be set whenever kinds is set, because bench_usage splits it without testing for null.
    // Rows without kinds can leave out both fields.
    const char* help_after_kinds = nullptr;
};

// Named constants, so that the rows can hold pointers to them for as long as the program runs.
const BenchFaultGroup CHIP_FAULT_KINDS = BENCH_CHIP_FAULTS;
const BenchFaultGroup BOARD_FAULT_KINDS = BENCH_BOARD_FAULTS;

// Every bench option, in the order --help lists them.
const OptionRow OPTIONS[] = {
    {"--card", nullptr, VALUE_NEEDED, "KEY=VALUE[,KEY=VALUE...]", false, take_card,
     "the simulated card:\n"
     "base (0x268), hw (0x11), build (0x08), banks (0x0F),\n"
     "frame (D000, E000 or none), dip (switches 1-4), dip-high (5-6);\n"
     "the switches follow base and frame unless given; the card's 8\n"
     "ports may not overlap the VGA's 3C0h-3DFh or another device's.\n"
     "e.g. --card base=0x218,banks=0xFF,frame=E000"},
    {"--no-card", nullptr, VALUE_NONE, nullptr, false, take_no_card,
     "no card in the machine (refused with\n"
     "--card or --card-fault, whose settings it would drop)"},
    {"--fault", nullptr, VALUE_NEEDED, "BANK:KIND[:ARGS][@pages=N[-M]]", false, take_fault,
     "make an installed bank's chip\n"
     "faulty (one per bank); ADDR is inside the bank, 0-0x7FFFF:",
     &CHIP_FAULT_KINDS, "e.g. --fault 2:float --fault 3:stuck-low:0x08 --fault 1:flip:0x4123:0x01"},
    {"--card-fault", nullptr, VALUE_NEEDED, "KIND[:ARGS][@pages=N[-M]]", false, take_card_fault,
     "a fault of the board (repeatable,\n"
     "up to 8):",
     &BOARD_FAULT_KINDS,
     "Two chips driving at once give the AND of their bytes. @pages=N (1 or\n"
     "more): the fault appears at the Nth page-register write; @pages=N-M\n"
     "(N <= M): it is there from the Nth to the Mth only.\n"
     "e.g. --card-fault ce-short:1:2 --card-fault page-bit:6:low@pages=200"},
    {"--ram", nullptr, VALUE_NEEDED, "SEG", false, take_ram,
     "16 KB of plain RAM, not the card, at D000\n"
     "or E000 (not the card's frame; also 0xD000 or 53248)"},
    {"--keys", nullptr, VALUE_NEEDED, "KEY@WHEN[,...]", false, take_keys,
     "press KEY: esc, enter, space, a letter or\n"
     "digit, ext:CODE; WHEN is pages=N (once the page register has been\n"
     "written N times, N 1 to 4294967295; keys are pressed in the order of N)\n"
     "or result (at the wait for the key that ends the result screen,\n"
     "also in a window); a key due before the test starts is pressed at\n"
     "the test's first key poll (the program empties the buffer there)\n"
     "e.g. --keys esc@pages=40   --keys enter@result"},
    {"--rom-font", nullptr, VALUE_NEEDED, "FILE", false, take_rom_font,
     "the 8x8 font of the ROM's video BIOS for\n"
     "codes 00h-7Fh: 1024 bytes, 8 rows a glyph from the top, bit 7\n"
     "leftmost (default the console font the build converted)"},
    {"--dos", nullptr, VALUE_PROGRAM_FILE, "[FILE]", false, take_dos,
     "run the DOS program FILE (a .COM, an .EXE,\n"
     "or any file that exists; default the build's build/dos/BANKTEST.EXE,\n"
     "the file to copy to the bench PC and run there as BANKTEST) on the\n"
     "simulated PC through the CPU emulator instead of the native build;\n"
     "--dos=FILE for any name; a file with the bytes of the build's\n"
     "BANKTEST.EXE is BANKTEST whatever its name"},
    {"--max-instructions", nullptr, VALUE_NEEDED, "N", true, take_max_instructions,
     "with --dos: end the run (status 75)\n"
     "past N instructions (no limit unless given)"},
    {"--max-seconds", nullptr, VALUE_NEEDED, "S", false, take_max_seconds,
     "end the run past S seconds, 1 to 1000000:\n"
     "during the test with status 75; at the result screen the wait ends\n"
     "as a key would, keeping the program's code and report (default: 600\n"
     "for --dos, whose largest real run took about 200 s; none for the\n"
     "native build)"},
    {"--uncounted-frame-reads", nullptr, VALUE_NONE, nullptr, true, take_uncounted_frame_reads,
     "with --dos: the loads of a healthy page\n"
     "that is being read back are no bus cycles (about a fifth faster), and\n"
     "the results file and the summary say so"},
    {"--exact-cycles", nullptr, VALUE_NONE, nullptr, true, take_exact_cycles,
     "with --dos: every frame access an MMIO\n"
     "call, none from plain storage (slower; every access is a counted bus\n"
     "cycle either way; overrides --uncounted-frame-reads)"},
    {"--count-instructions", nullptr, VALUE_NONE, nullptr, true, take_count_instructions,
     "with --dos: count the instructions per\n"
     "tested byte of healthy page steps (slower)"},
    {"--screenshot", nullptr, VALUE_NEEDED, "FILE.png[@pages=N]", false, take_screenshot,
     "save the picture as a PNG (repeatable):\n"
     "at the wait for the key that ends the result screen, or once the\n"
     "page register has been written N times; 'none' saves nothing.\n"
     "Nothing is saved for a program that never set a graphics mode.\n"
     "e.g. --screenshot run.png --screenshot early.png@pages=100"},
    {"--results", nullptr, VALUE_NEEDED, "FILE.json", false, take_results,
     "write the run's inputs and results as one\n"
     "JSON object (see docs/results.md); one --results only"},
    {"--error-map", nullptr, VALUE_NEEDED, "FILE.png", false, take_error_map,
     "draw where the bank tests' wrong bytes\n"
     "lie: each bank's 32 pages in every pass, the data bits that were\n"
     "wrong, the card-level finding (see docs/bench.md); written at the\n"
     "end of the run, all green when nothing was wrong"},
    {"--headless", nullptr, VALUE_NONE, nullptr, false, take_headless,
     "no window even when a display is there;\n"
     "headless runs save the final picture to build/screen.png, or\n"
     "beside the --results file (r.json: r.png), unless --screenshot\n"
     "names another file or none (where that cannot be written, the\n"
     "picture is skipped with a warning)"},
    {"--bus-speed", nullptr, VALUE_NEEDED, "isa|max", false, take_bus_speed,
     "isa: every page-frame byte takes about\n"
     "720 ns as on an 8-bit ISA bus; max: as fast as the host can.\n"
     "Default: isa with a window, max headless"},
    {"--help", "-h", VALUE_NONE, nullptr, false, take_help, "this text"},
    {"--version", nullptr, VALUE_NONE, nullptr, false, take_version, "the bench's version"},
};

// The name must match a row exactly, with no abbreviations and in the same case. Null means no
// such option.
const OptionRow* find_option(const std::string& name) {
    for (const OptionRow& row : OPTIONS)
        if (name == row.name) return &row;
    return nullptr;
}

// A word after "--" that would be a bench option before it: the program
// gets it, and the user is told, since the program ignores such words.
bool names_bench_option(const std::string& word) {
    for (const OptionRow& r : OPTIONS)
        if (r.short_name && word == r.short_name) return true;
    // The part before '=' is looked up, so --card=base=0x218 counts as --card. With no '=' the
    // whole word is used.
    return word.rfind("--", 0) == 0 && find_option(word.substr(0, word.find('='))) != nullptr;
}

// A word that looks like an option but is none: program words come after
// "--", so a typo of a bench option is not handed on unseen.
bool refuse_dash_word(Parse& p, const std::string& word) {
    *p.error =
        "'" + word + "': not a bench option; put program words after '--', e.g. ./run -- " + word;
    return false;
}

// What no single word shows: card settings or faults with --no-card, a
// fault on a bank the card lacks, a screenshot
// file together with none, an option of DOS runs without --dos, one output
// file named twice.
bool check_combination(Parse& p) {
    // Runs once all words are read, so that --fault 5:float is accepted even when the --card that
    // installs bank 5 comes after it.
    BenchOptions& o = *p.out;
    for (int bank = 0; bank < SIMCARD_BANKS; bank++) {
        if (!p.fault_given[bank]) continue;
        const std::string& word = p.fault_word[bank];
        if (!o.card.present) return fail(p, word, "a card (--no-card has none to make faulty)");
        // The shift comes before the '&'. With the mask 0x0F, bank 3 gives 1 and passes, while
        // bank 4 gives 0 and is refused.
        if (!(o.card.bank_mask >> bank & 1))
            return fail(p, word,
                        "an installed bank: bank " + std::to_string(bank) +
                            " is not in the card's banks mask");
    }
    // Bank faults with --no-card were refused in the loop above; this covers --card and
    // --card-fault.
    if (!o.card.present && !p.card_word.empty())
        return fail(p, p.card_word, "a card (--no-card is given too)");
    if (o.no_screenshot && !o.screenshots.empty())
        return fail(p, "--screenshot none",
                    "either screenshots or none, not both (--screenshot " + o.screenshots[0].path +
                        " is given too)");
    if (!o.error_map_path.empty() && o.dos_uncounted_frame_reads)
        return fail(p, "--uncounted-frame-reads",
                    "every frame read a bus cycle: --error-map " + o.error_map_path +
                        " is drawn from them");
    if (!o.dos && !p.dos_only_word.empty())
        return fail(p, p.dos_only_word, "--dos as well: it applies only to a DOS program");
    // Paths are compared as text, without their @pages suffix, so two screenshots of one file at
    // different page counts are refused as well.
    std::vector<std::string> outputs;
    for (const BenchShot& s : o.screenshots) outputs.push_back(s.path);
    if (!o.results_path.empty()) outputs.push_back(o.results_path);
    if (!o.error_map_path.empty()) outputs.push_back(o.error_map_path);
    for (size_t i = 0; i < outputs.size(); i++)
        for (size_t j = i + 1; j < outputs.size(); j++)
            if (outputs[i] == outputs[j]) return fail(p, outputs[i], "each output file named once");
    // The keys can be ordered only now, since several --keys words add to one script.
    sort_keys(o);
    return true;
}

// Every board fault given can act on the card's banks, once: one that
// never could would pass unseen, as a chip fault on an empty bank would.
bool faults_can_act(Parse& p) {
    // Relies on check_combination having run: a board fault without a card is refused there, so no
    // card means nothing to check.
    const SimCardConfig& card = p.out->card;
    if (!card.present) return true;
    for (size_t i = 0; i < p.out->card_fault_words.size(); i++) {
        const SimBoardFault& f = card.board_faults[i];
        std::string why;
        if (!bench_board_fault_can_act(f, card, why))
            return fail(p, p.out->card_fault_words[i], why);
        // Compares the parsed fields, not the words, so two spellings of one fault count as a
        // repeat. Looking only at earlier faults puts the blame on the later word. The same fault
        // with other page limits is a different one.
        for (size_t j = 0; j < i; j++) {
            const SimBoardFault& e = card.board_faults[j];
            if (e.kind == f.kind && e.a == f.a && e.b == f.b && e.high == f.high &&
                e.at_pages == f.at_pages && e.until_pages == f.until_pages)
                return fail(
                    p, p.out->card_fault_words[i],
                    "each board fault once: " + p.out->card_fault_words[j] + " is given already");
        }
    }
    return true;
}

}  // namespace

// Resets the result first, so nothing of an earlier parse remains. After false it may be partly
// filled, and only the error message is meant to be used.
bool bench_parse_options(int argc, char** argv, BenchOptions& out, std::string& error) {
    out = BenchOptions{};
    // Defaults are set before the loop so that the handlers overwrite them.
    out.card = SIMCARD_DEFAULTS;
    out.dos_file = BENCH_BANKTEST_EXE;
    out.dos_max_seconds = BENCH_DOS_MAX_SECONDS;
    // The initialisers go by position, so a field added to Parse or moved there has to be matched
    // here. The empty braces clear the flags and words of all banks.
    Parse p = {&out, &error, false, false, {}, {}, "", "", "", {}, ""};
    // Every word after the program's own name is copied before parsing, including those that go on
    // to the program.
    for (int i = 1; i < argc; i++) out.command_line.push_back(argv[i]);
    bool options_done = false;
    for (int i = 1; i < argc; i++) {
        std::string word = argv[i];
        // The test for an empty word protects word[0]. Words without a leading '-' go to the
        // program even before "--".
        if (options_done || word.empty() || word[0] != '-') {
            if (options_done && names_bench_option(word))
                out.notes.push_back("'" + word +
                                    "' after '--' is a program word, not a bench option; "
                                    "put bench options before '--'");
            out.program_args.push_back(word);
            continue;
        }
        // Only the first "--" is dropped; a second one is taken by the branch above and handed to
        // the program.
        if (word == "--") {
            options_done = true;
            continue;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : OPTIONS)
            if (r.short_name && word == r.short_name) row = &r;
        // Catches words with one dash that are no short spelling, such as -3 or a lone '-'. Words
        // with two dashes go on to the table lookup.
        if (!row && word.rfind("--", 0) != 0) return refuse_dash_word(p, word);
        OptionWord w = {word, "", false};
        std::string name = word;
        size_t eq = word.find('=');
        // Splits at the first '=' only: --card=base=0x218 gives the name --card and the value
        // base=0x218.
        if (!row && eq != std::string::npos) {
            name = word.substr(0, eq);
            w.value = word.substr(eq + 1);
            w.has_value = true;
        }
        if (!row) row = find_option(name);
        if (row && row->dos_only && p.dos_only_word.empty()) p.dos_only_word = word;
        // A value on an option that takes none is refused too, so --headless=1 is not read as
        // --headless.
        if (!row || (row->takes == VALUE_NONE && w.has_value))
            return fail(p, word, "a bench option (see --help)");
        if (row->takes == VALUE_NEEDED && !w.has_value) {
            if (i + 1 >= argc) return fail(p, word, "a value after " + name);
            // The next word is taken whatever it looks like, even with a leading '-': --results
            // --headless makes --headless the value, which take_results then refuses. Advancing i
            // keeps the loop from reading the word again.
            w.value = argv[++i];
            w.has_value = true;
        }
        // The value is optional here, so the next word is taken only if it names a file. Otherwise
        // it gets its own turn in the loop and may be another option or a program word.
        if (row->takes == VALUE_PROGRAM_FILE && !w.has_value && i + 1 < argc &&
            names_dos_file(argv[i + 1])) {
            w.value = argv[++i];
            w.has_value = true;
        }
        if (!row->parse(p, w)) return false;
    }
    // Help and version need no consistent machine, so the checks are skipped. The switches are not
    // derived on this path either.
    if (out.help || out.version) return true;
    // Tested after the loop because the frame may be set by a later --card, or be the default. A
    // card without a frame has 0 here, which a given RAM segment never equals.
    if (out.ram_seg && out.card.present && out.ram_seg == out.card.frame_seg)
        return fail(p, p.ram_word, "a RAM segment other than the card's page frame");
    if (!check_combination(p)) return false;
    if (!bench_check_program_words(out.program_args, error)) return false;
    // Waits for the final base, which any --card word may have set. The frame does the same for
    // the high switches.
    if (!p.dip_given) out.card.dip_low = simcard_dip_for_base(out.card.base);
    if (!p.dip_high_given) out.card.dip_high = simcard_dip_for_frame(out.card.frame_seg);
    // Comes last because the fault check is given the whole card, and its switches are settled
    // only now.
    return faults_can_act(p);
}

// --help: the options' lines from the table between a fixed head and tail.
const char* bench_usage() {
    // Built on the first call and kept, so the returned pointer stays valid after the function
    // ends.
    static std::string text;
    if (!text.empty()) return text.c_str();
    text =
        "Usage: ./run [bench options] [--] [program arguments]\n"
        "Runs BANKTEST on the simulated PC. Numbers take 0x-hex or decimal.\n"
        "\n";
    const size_t help_column = 35;
    const size_t n = sizeof OPTIONS / sizeof OPTIONS[0];
    for (size_t i = 0; i < n; i++) {
        std::string line = "  ";
        // The row whose help text is printed; the inner loop may add the names of following rows
        // to the same line.
        const OptionRow* described = &OPTIONS[i];
        // Advances the outer loop's i over rows without help of their own. It stops on the last
        // row of the group, so the outer i++ lands on the next described one. The first row of the
        // table therefore needs a help text.
        for (; i < n; i++) {
            const OptionRow& row = OPTIONS[i];
            if (&row != described) line += ", ";
            if (row.short_name) line += std::string(row.short_name) + ", ";
            line += row.name;
            if (row.value) line += std::string(" ") + row.value;
            // The end test comes first, so that the row after the last is never read.
            if (i + 1 == n || OPTIONS[i + 1].help) break;
        }
        // Pads the names to column 35 but leaves at least two blanks. "  --ram SEG" has 11
        // characters and gets 24 blanks; the --fault line, already longer than 35, gets two.
        line += std::string(line.size() + 2 > help_column ? 2 : help_column - line.size(), ' ');
        for (const std::string& help_line : bench_split(described->help, '\n')) {
            text += line + help_line + "\n";
            // From the second help line on, a fixed indent replaces the option names. The text
            // after the fault kinds uses it as well.
            line = "        ";
        }
        if (!described->kinds) continue;
        text += bench_fault_kinds_help(*described->kinds, 10, 80);
        for (const std::string& help_line : bench_split(described->help_after_kinds, '\n'))
            text += line + help_line + "\n";
    }
    text +=
        "\n"
        "Program words start with '/' or a digit and need no '--' (./run /R:1);\n"
        "any other word that starts with '-' must come after '--' (./run -- -3).\n"
        "Output files are written beside their final name and renamed into place,\n"
        "keeping the permissions of the file they replace; a path that exists and\n"
        "is no regular file is refused, and so is one file named twice, however\n"
        "spelt (a.png, ./a.png, $PWD/a.png, a path through a link). A relative\n"
        "path is taken from the folder ./run was called in. A refused command line\n"
        "writes nothing, and an older results file stays as it was.\n"
        "\n"
        "Program words must fit a DOS command line: no blank, tab or CR in a word,\n"
        "and 126 characters in all with a blank before each word.\n"
        "The program's /T[:s] adds the thorough test after the runs: 55 accesses a\n"
        "byte, 20.8 s of bus time a bank on the card's own 8-bit ISA bus, 166 s for\n"
        "all eight banks (4 MB); on the bench PC 4 MB take about 290 s on a 386SX-16,\n"
        "175-215 s on a 386DX-33 and 170 s on a 486DX2-66 (docs/performance.md);\n"
        "plus its two pauses of s seconds (10 by default). Headless, the pauses\n"
        "pass at once on the bench's clock.\n"
        "With a display (and no --headless) the picture is shown in a window as it\n"
        "is drawn; keys typed there go to the program, and the key that ends the\n"
        "result screen comes from you (or from --keys KEY@result). Window keys:\n"
        "  Ctrl+Alt+S  save a screenshot beside the bench (build/shot-N.png)\n"
        "  Ctrl+Alt+B  switch the bus speed between isa and max\n"
        "\n";
    text += bench_exit_codes_help(74);
    return text.c_str();
}
