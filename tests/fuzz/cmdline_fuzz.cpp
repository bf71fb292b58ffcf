// libFuzzer target for the two command lines: the program's app_parse_args
// and the bench's bench_parse_options. The input is split at NUL bytes into
// words; each parser must return without a fault and leave its results in
// range, and the program's parse must agree with a reference reading of
// short numbers.
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app.h"
#include "bench/cli/options.h"

// The program's case-blind prefix compare comes from the platform layer,
// which this target does not link.
int strnicmp(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; i++) {
        int ca = std::tolower((unsigned char)a[i]), cb = std::tolower((unsigned char)b[i]);
        if (ca != cb || ca == 0) return ca - cb;
    }
    return 0;
}

namespace {

// A number as the program reads it, for text whose digits are few enough
// that no overflow can happen; false when it has too many digits.
bool reference_number(const char* s, int base, long* value) {
    while (*s == ' ' || (*s >= '\t' && *s <= '\r')) s++;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        std::isxdigit((unsigned char)s[2]))
        s += 2;
    long v = 0;
    int digits = 0;
    for (;; s++, digits++) {
        int d;
        if (*s >= '0' && *s <= '9')
            d = *s - '0';
        else if (base == 16 && *s >= 'a' && *s <= 'f')
            d = *s - 'a' + 10;
        else if (base == 16 && *s >= 'A' && *s <= 'F')
            d = *s - 'A' + 10;
        else
            break;
        if (digits >= 12) return false;
        v = v * base + d;
    }
    *value = negative ? -v : v;
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}

void fuzz_program(std::vector<std::string>& words) {
    std::vector<char*> argv{const_cast<char*>("BANKTEST")};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int usage = app_parse_args((int)argv.size() - 1, argv.data());
    check(usage == 0 || usage == 1);
    bool has_usage = false;
    for (const std::string& w : words) has_usage |= std::strcmp(w.c_str(), "/?") == 0;
    check((usage == 1) == has_usage);
    if (usage) return;
    check(opt_runs >= 1 && opt_runs <= 99);
    // Replay with the reference: the last word of each kind wins.
    long base = 0, runs = 3;
    bool base_known = true, runs_known = true;
    for (const std::string& w : words) {
        const char* s = w.c_str();
        long v;
        if ((s[0] == '/') && (s[1] == 'b' || s[1] == 'B')) {
            base_known = reference_number(s + 2, 16, &v);
            base = v & 0xFFFF;
        } else if (s[0] == '/' && (s[1] == 'r' || s[1] == 'R') && s[2] == ':') {
            runs_known = reference_number(s + 3, 10, &v);
            runs = v;
        } else if (s[0] >= '0' && s[0] <= '9') {
            runs_known = reference_number(s, 10, &v);
            runs = v;
        }
    }
    if (base_known) check(opt_base == base);
    if (runs_known && runs > -32768 && runs < 32768)
        check(opt_runs == (runs < 1 ? 1 : runs > 99 ? 99 : runs));
}

void fuzz_bench(std::vector<std::string>& words) {
    std::vector<char*> argv{const_cast<char*>("bench")};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    BenchOptions options;
    std::string error;
    if (!bench_parse_options((int)argv.size() - 1, argv.data(), options, error)) {
        check(error.size() > 2 && error[0] == '\'');
        return;
    }
    const SimCardConfig& c = options.card;
    check(c.base <= 0xFFF8);
    check(c.dip_low <= 0x0F && c.dip_high <= 0x03);
    check(c.frame_seg == 0 || c.frame_seg == 0xD000 || c.frame_seg == 0xE000);
    for (const SimFault& f : c.faults) {
        check(f.kind < SIM_FAULT_KINDS);
        if (f.kind == SIM_FAULT_ADDR || f.kind == SIM_FAULT_ADDR_HIGH) check(f.line <= 18);
        if (f.kind == SIM_FAULT_ADDR_AND || f.kind == SIM_FAULT_ADDR_OR)
            check(f.line <= 18 && f.line2 <= 18 && f.line != f.line2);
        check(f.until_pages == 0 || (f.at_pages >= 1 && f.at_pages <= f.until_pages));
        if (f.kind == SIM_FAULT_FLIP) check(f.addr < SIMCARD_BANK_SIZE && f.mask != 0);
        if (f.kind == SIM_FAULT_STUCK_HIGH || f.kind == SIM_FAULT_STUCK_LOW) check(f.mask != 0);
        if (f.kind >= SIM_FAULT_CELL_HIGH) check(f.addr < SIMCARD_BANK_SIZE);
        if (f.kind == SIM_FAULT_COUPLE)
            check(f.victim < SIMCARD_BANK_SIZE && f.victim != f.addr && f.mask != 0);
    }
    for (const SimBoardFault& f : c.board_faults) {
        bool offset_line = f.kind == SIM_BOARD_ADDR_BIT || f.kind == SIM_BOARD_ADDR_BRIDGE;
        check(f.kind < SIM_BOARD_FAULT_KINDS && f.a <= (offset_line ? 13 : 7) &&
              f.b <= (offset_line ? 13 : 7));
        check(f.until_pages == 0 || (f.at_pages >= 1 && f.at_pages <= f.until_pages));
        bool pair = f.kind == SIM_BOARD_PAGE_BRIDGE || f.kind == SIM_BOARD_CE_SHORT ||
                    f.kind == SIM_BOARD_DATA_BRIDGE || f.kind == SIM_BOARD_ADDR_BRIDGE;
        if (pair) check(f.a != f.b);
    }
    check(options.ram_seg == 0 || options.ram_seg == 0xD000 || options.ram_seg == 0xE000);
    // Program words are bench words, in their order.
    size_t next = 0;
    for (const std::string& p : options.program_args) {
        while (next < words.size() && words[next] != p) next++;
        check(next < words.size());
        next++;
    }
    for (const SimScriptedKey& k : options.keys) check(k.count == 1 || k.count == 2);
    check(options.key_words.size() == options.keys.size());
    // Help and the version come before any check of how the options combine.
    if (options.help || options.version) return;
    check(!(c.present && options.ram_seg && options.ram_seg == c.frame_seg));
    // Keys are released in page order; only installed banks have faults.
    for (size_t i = 1; i < options.keys.size(); i++)
        check(options.keys[i - 1].at_pages <= options.keys[i].at_pages);
    for (int bank = 0; bank < SIMCARD_BANKS; bank++)
        if (c.faults[bank].kind != SIM_FAULT_NONE) check(c.present && (c.bank_mask >> bank & 1));
    check(!(options.no_screenshot && !options.screenshots.empty()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> words(1);
    for (size_t i = 0; i < size && words.size() <= 32; i++) {
        if (data[i] == 0)
            words.emplace_back();
        else
            words.back() += (char)data[i];
    }
    if (size == 0) words.clear();
    fuzz_program(words);
    fuzz_bench(words);
    return 0;
}
