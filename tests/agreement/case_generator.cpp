// The agreement fuzzers' random command lines and machines.
#include "case_generator.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "bench/cli/fault_words.h"

namespace {

const char HEX_DIGITS[] = "0123456789abcdefABCDEF";
// Junk characters; the batch-safe ones come first. The control characters
// other than blank, tab and CR split no word, but some count as white space
// where a number is read.
const char JUNK[] = "abcxyzBRQ019:/?*-+.,;=!#$&()[]{}_~'^@<>|%\"\v\f\n\x01\x1a\x7f\xe9";
const size_t JUNK_BATCH_SAFE = sizeof "abcxyzBRQ019:/?*-+.,;=!#$&()[]{}_~'^@" - 1;
const uint16_t CANDIDATE_BASES[] = {0x268, 0x208, 0x218, 0x258};
const unsigned TAIL_MAX = 126;

// Run counts at the edges: 8, 16, 32 and 64 bits and the clamp.
const char* const EDGE_COUNTS[] = {"0",
                                   "1",
                                   "2",
                                   "99",
                                   "100",
                                   "255",
                                   "256",
                                   "32767",
                                   "32768",
                                   "65535",
                                   "65536",
                                   "65537",
                                   "65635",
                                   "100000",
                                   "2147483647",
                                   "2147483648",
                                   "4294967295",
                                   "4294967296",
                                   "4294967298",
                                   "9223372036854775807",
                                   "9223372036854775808",
                                   "18446744073709551615",
                                   "18446744073709551617",
                                   "99999999999999999999"};

char pick(CaseRng& rng, const char* set, size_t size) {
    return set[rng_below(rng, (uint32_t)size)];
}

std::string junk_chars(CaseRng& rng, const WordLimits& limits, unsigned count) {
    size_t size = limits.batch_safe ? JUNK_BATCH_SAFE : sizeof JUNK - 1;
    std::string s;
    for (unsigned i = 0; i < count; i++) s += pick(rng, JUNK, size);
    return s;
}

std::string sign(CaseRng& rng) {
    if (!rng_chance(rng, 12)) return "";
    return rng_chance(rng, 50) ? "-" : "+";
}

std::string suffix(CaseRng& rng, const WordLimits& limits) {
    return rng_chance(rng, 20) ? junk_chars(rng, limits, 1 + rng_below(rng, 3)) : "";
}

std::string hex_digits(CaseRng& rng, unsigned count) {
    std::string s;
    for (unsigned i = 0; i < count; i++) s += pick(rng, HEX_DIGITS, sizeof HEX_DIGITS - 1);
    return s;
}

std::string decimal_digits(CaseRng& rng, unsigned count) {
    std::string s;
    for (unsigned i = 0; i < count; i++) s += (char)('0' + rng_below(rng, 10));
    return s;
}

// Mostly short counts (few digits, so that some runs end on their own),
// then the edges, then anything of up to 20 digits.
std::string run_count(CaseRng& rng) {
    uint32_t kind = rng_below(rng, 10);
    if (kind < 5) return decimal_digits(rng, rng_below(rng, 3));
    if (kind < 8) {
        std::string zeros(rng_chance(rng, 20) ? rng_below(rng, 6) : 0, '0');
        return zeros + EDGE_COUNTS[rng_below(rng, sizeof EDGE_COUNTS / sizeof EDGE_COUNTS[0])];
    }
    return decimal_digits(rng, rng_below(rng, 21));
}

// A base that means something (the card's, a candidate) padded with zeros
// or with digits above the low 16 bits, or hex of 0-20 digits.
std::string base_digits(CaseRng& rng, const WordLimits& limits) {
    uint32_t kind = rng_below(rng, 10);
    if (kind < 7) {
        uint16_t base =
            limits.card_base && kind < 5 ? limits.card_base : CANDIDATE_BASES[rng_below(rng, 4)];
        char low[8];
        snprintf(low, sizeof low, rng_chance(rng, 50) ? "%X" : "%04x", base);
        unsigned pad = rng_chance(rng, 40) ? rng_below(rng, 17) : 0;
        std::string high = rng_chance(rng, 50) ? std::string(pad, '0') : hex_digits(rng, pad);
        return high + low;
    }
    return hex_digits(rng, rng_below(rng, 21));
}

std::string base_word(CaseRng& rng, const WordLimits& limits) {
    std::string w = rng_chance(rng, 70) ? "/B" : "/b";
    w += sign(rng);
    if (rng_chance(rng, 20)) w += rng_chance(rng, 50) ? "0x" : "0X";
    return w + base_digits(rng, limits) + suffix(rng, limits);
}

std::string runs_word(CaseRng& rng, const WordLimits& limits) {
    std::string w = rng_chance(rng, 70) ? "/R:" : "/r:";
    return w + sign(rng) + run_count(rng) + suffix(rng, limits);
}

std::string bare_word(CaseRng& rng, const WordLimits& limits) {
    std::string digits = run_count(rng);
    if (digits.empty()) digits = "0";
    return sign(rng) + digits + suffix(rng, limits);
}

std::string usage_word(CaseRng& rng) {
    const char* const near[] = {"/?", "/?", "/?", "/?x", "/??", "?", "/", "/?/?", "-?"};
    return near[rng_below(rng, sizeof near / sizeof near[0])];
}

// Words the program ignores, some close to its own.
std::string junk_word(CaseRng& rng, const WordLimits& limits) {
    const char* const near[] = {"/R5",     "/R",   "/R:",  "/B",  "/h",   "-3",
                                "*hello*", "/R:x", "/Bzz", "R:5", "B268", "//B268"};
    if (rng_chance(rng, 40)) return near[rng_below(rng, sizeof near / sizeof near[0])];
    return junk_chars(rng, limits, 1 + rng_below(rng, 8));
}

// One- and two-character words, so that long lines of many words fit.
std::string short_word(CaseRng& rng, const WordLimits& limits) {
    const char* const words[] = {"1", "5", "9", "0", "x", "/", "?", "-", "B", "R"};
    if (rng_chance(rng, 1)) return "/?";
    if (rng_chance(rng, 20)) return junk_chars(rng, limits, 1);
    return words[rng_below(rng, sizeof words / sizeof words[0])];
}

std::string any_word(CaseRng& rng, const WordLimits& limits, bool short_words) {
    if (short_words) return short_word(rng, limits);
    uint32_t kind = rng_below(rng, 100);
    if (kind < 18) return base_word(rng, limits);
    if (kind < 50) return runs_word(rng, limits);
    if (kind < 72) return bare_word(rng, limits);
    if (kind < 75) return usage_word(rng);
    return junk_word(rng, limits);
}

}  // namespace

uint64_t rng_next(CaseRng& rng) {
    uint64_t z = (rng.state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t rng_below(CaseRng& rng, uint32_t n) { return (uint32_t)(rng_next(rng) % n); }

bool rng_chance(CaseRng& rng, uint32_t percent) { return rng_below(rng, 100) < percent; }

uint64_t case_seed(uint64_t seed, uint64_t index) {
    CaseRng rng = {seed ^ (index * 0xD1B54A32D192ED03ull)};
    return rng_next(rng);
}

std::vector<std::string> generate_words(CaseRng& rng, const WordLimits& limits) {
    uint32_t size = rng_below(rng, 10);
    unsigned count = size < 4   ? rng_below(rng, 4)
                     : size < 7 ? 4 + rng_below(rng, 7)
                                : 11 + rng_below(rng, 53);
    bool short_words = count > 30 && rng_chance(rng, 70);
    std::vector<std::string> words;
    unsigned tail = 0;
    for (unsigned i = 0; i < count; i++) {
        std::string w = any_word(rng, limits, short_words);
        if (tail + 1 + w.size() > TAIL_MAX) {
            unsigned room = TAIL_MAX - tail;
            if (room < 2) break;
            w.resize(room - 1);
        }
        tail += 1 + (unsigned)w.size();
        words.push_back(w);
    }
    if (limits.refusals && rng_chance(rng, 3)) {
        // One word that only the native build could take as one.
        std::string w = any_word(rng, limits, false) + (rng_chance(rng, 50) ? " " : "\t") +
                        any_word(rng, limits, false);
        words.insert(words.begin() + rng_below(rng, (uint32_t)words.size() + 1), w);
    } else if (limits.refusals && rng_chance(rng, 3)) {
        // A command line one or more characters too long for DOS.
        words.push_back(std::string(TAIL_MAX - tail + rng_below(rng, 4), 'x'));
    }
    return words;
}

namespace {

const char* const KEY_NAMES[] = {"enter", "space", "a", "Z", "7", "x"};
// Page-register writes: the frame test's, a bank's in one run (five passes
// of 32 pages written and read), the card-wide check's per bank and run.
enum {
    FRAME_TEST_PAGES = 5,
    PAGES_PER_BANK_RUN = 320,
    CHECK_PAGES_PER_BANK = 24,
    FIRST_VERIFY = 32
};

std::string hex(unsigned value) {
    char text[16];
    snprintf(text, sizeof text, "0x%X", value);
    return text;
}

// The row of `name` in `kinds`, or null.
const CaseFaultKind* case_kind(const CaseFaultKind* kinds, size_t count, const std::string& name) {
    for (size_t i = 0; i < count; i++)
        if (name == kinds[i].name) return &kinds[i];
    return nullptr;
}

// A row of a fault table by the weights of `kinds`; a kind without a weight
// (the unit tests fail until it has one) weighs 1.
size_t draw_row(CaseRng& rng, const std::vector<BenchFaultForm>& forms, const CaseFaultKind* kinds,
                size_t count) {
    std::vector<unsigned> weights;
    unsigned total = 0;
    for (const BenchFaultForm& f : forms) {
        const CaseFaultKind* k = case_kind(kinds, count, f.name);
        weights.push_back(k ? k->weight : 1);
        total += weights.back();
    }
    unsigned pick = rng_below(rng, total);
    size_t row = 0;
    while (pick >= weights[row]) pick -= weights[row++];
    return row;
}

// A word of the row with a variant and numbers drawn anywhere in their
// ranges, but for a retention fault's bank cycles: few enough to show.
std::string word_of(CaseRng& rng, BenchFaultGroup group, const std::vector<BenchFaultForm>& forms,
                    size_t row) {
    uint32_t variants = (uint32_t)std::max<size_t>(1, forms[row].variants.size());
    return bench_fault_word(group, row, rng_below(rng, variants),
                            [&](FaultArg arg, uint64_t below) -> uint64_t {
                                if (arg == ARG_BANK_CYCLES)
                                    below = std::min<uint64_t>(below, 100000);
                                if (arg == ARG_MILLISECONDS)  // a leak within the run
                                    below = std::min<uint64_t>(below, 2000);
                                return rng_next(rng) % below;
                            });
}

// A fault on `bank`, of a kind drawn from the chip fault table by the
// weights of CASE_CHIP_KINDS; `heavy_at` is set to the kind's page of the
// bank's first run after which its wrong bytes get many (each costs time).
std::string fault_for(CaseRng& rng, unsigned bank, unsigned* heavy_at) {
    std::vector<BenchFaultForm> forms = bench_fault_forms(BENCH_CHIP_FAULTS);
    size_t row = draw_row(rng, forms, CASE_CHIP_KINDS, CASE_CHIP_KIND_COUNT);
    *heavy_at = case_kind(CASE_CHIP_KINDS, CASE_CHIP_KIND_COUNT, forms[row].name)->heavy_at;
    return std::to_string(bank) + ":" + word_of(rng, BENCH_CHIP_FAULTS, forms, row);
}

// A fault of the board around the chips: most of them touch every page.
std::string board_fault(CaseRng& rng) {
    std::vector<BenchFaultForm> forms = bench_fault_forms(BENCH_BOARD_FAULTS);
    size_t row = draw_row(rng, forms, CASE_BOARD_KINDS, CASE_BOARD_KIND_COUNT);
    return word_of(rng, BENCH_BOARD_FAULTS, forms, row);
}

// Now and then a fault that appears only with a later page-register write;
// 0 when it is there from the start.
unsigned delay_for(CaseRng& rng, unsigned one_run) {
    return rng_chance(rng, 20) ? 1 + rng_below(rng, 2 * one_run) : 0;
}

// A delayed fault is now and then intermittent: gone again within a run.
std::string delayed(CaseRng& rng, const std::string& fault, unsigned delay, unsigned one_run) {
    if (!delay) return fault;
    std::string word = fault + "@pages=" + std::to_string(delay);
    if (rng_chance(rng, 40)) word += "-" + std::to_string(delay + rng_below(rng, one_run));
    return word;
}

}  // namespace

// Weights as the kinds were drawn before the tables drove them: flips most,
// address lines next, the kinds that fail every byte of a bank (slow to
// record) and single cells least.
const CaseFaultKind CASE_CHIP_KINDS[] = {
    {"float", 3, FIRST_VERIFY},
    {"dead", 3, FIRST_VERIFY},
    {"stuck-high", 3, FIRST_VERIFY},
    {"stuck-low", 3, FIRST_VERIFY},
    {"addr", 8, PAGES_PER_BANK_RUN - FIRST_VERIFY},  // the address-XOR-data verify phase
    {"addr-high", 2, PAGES_PER_BANK_RUN - FIRST_VERIFY},
    {"addr-bridge", 2, PAGES_PER_BANK_RUN - FIRST_VERIFY},
    {"flip", 12, 0},  // faults of one cell: a few wrong bytes at the most
    {"cell", 2, 0},
    {"transition", 2, 0},
    {"couple", 2, 0},
    {"retention", 2, 0},
    {"cf-invert", 1, 0},
    {"cf-idem", 1, 0},
    {"cf-state", 1, 0},
    {"stuck-open", 1, 0},
    {"leak", 1, 0},
    {"write-disturb", 1, 0},
    {"read-destructive", 1, 0},
    {"deceptive-read", 1, 0},
    {"incorrect-read", 1, 0},
    {"cf-transition", 1, 0},
    {"cf-write-disturb", 1, 0},
    {"cf-read-destructive", 1, 0},
    {"cf-deceptive-read", 1, 0},
    {"cf-incorrect-read", 1, 0},
    {"cf-disturb", 1, 0},
};
const size_t CASE_CHIP_KIND_COUNT = sizeof CASE_CHIP_KINDS / sizeof CASE_CHIP_KINDS[0];

const CaseFaultKind CASE_BOARD_KINDS[] = {
    {"page-bit", 1, 0},    {"page-bridge", 1, 0}, {"ce-active", 1, 0}, {"ce-short", 1, 0},
    {"data-bit", 1, 0},    {"data-bridge", 1, 0}, {"mask-bit", 1, 0},  {"addr", 1, 0},
    {"addr-bridge", 1, 0}, {"reg-bit", 1, 0},
};
const size_t CASE_BOARD_KIND_COUNT = sizeof CASE_BOARD_KINDS / sizeof CASE_BOARD_KINDS[0];

GeneratedMachine generate_machine(CaseRng& rng) {
    GeneratedMachine m = {{}, 0};
    if (rng_chance(rng, 8)) {
        m.options.push_back("--no-card");
        return m;
    }
    uint16_t base = rng_chance(rng, 85) ? CANDIDATE_BASES[rng_below(rng, 4)]
                                        : (uint16_t)(8 * rng_below(rng, 0xFFF9 / 8 + 1));
    m.card_base = base;
    unsigned banks;
    uint32_t population = rng_below(rng, 20);
    if (population < 10)
        banks = 0x01;
    else if (population < 16)
        banks = 0x01 | 1u << (1 + rng_below(rng, 7));
    else if (population < 18)
        banks = 1u << rng_below(rng, 8);
    else if (population < 19)
        banks = 0;
    else
        banks = (1u << rng_below(rng, 8)) | (1u << rng_below(rng, 8)) | 1u << rng_below(rng, 8);
    uint32_t firmware = rng_below(rng, 10);
    unsigned build = firmware < 8   ? 0x08 + rng_below(rng, 3) * rng_below(rng, 8)
                     : firmware < 9 ? rng_below(rng, 8)
                                    : rng_below(rng, 256);
    const char* frame = rng_chance(rng, 70) ? "D000" : rng_chance(rng, 80) ? "E000" : "none";
    std::string card =
        "base=" + hex(base) + ",banks=" + hex(banks) + ",build=" + hex(build) + ",frame=" + frame;
    if (rng_chance(rng, 15)) card += ",hw=" + hex(rng_below(rng, 256));
    m.options.push_back("--card");
    m.options.push_back(card);

    // The installed banks in test order, and the page writes of one whole
    // run (bank n of them starts its first at FRAME_TEST_PAGES + 320 n).
    std::vector<unsigned> installed;
    for (unsigned b = 0; b < 8; b++)
        if (banks >> b & 1) installed.push_back(b);
    unsigned one_run =
        FRAME_TEST_PAGES + (PAGES_PER_BANK_RUN + CHECK_PAGES_PER_BANK) * (unsigned)installed.size();
    // Now and then after one whole run, so that a single run ends on its own.
    unsigned esc_at =
        rng_chance(rng, 40) ? one_run + 1 + rng_below(rng, 40) : 1 + rng_below(rng, one_run);
    unsigned faults = installed.empty() ? 0 : rng_chance(rng, 45) ? 1 + rng_chance(rng, 22) : 0;
    bool faulty[8] = {};
    for (unsigned i = 0; i < faults; i++) {
        unsigned slot = rng_below(rng, (uint32_t)installed.size());
        unsigned bank = installed[slot];
        if (faulty[bank]) continue;
        faulty[bank] = true;
        unsigned heavy_at = 0;
        std::string fault = fault_for(rng, bank, &heavy_at);
        unsigned delay = delay_for(rng, one_run);
        m.options.push_back("--fault");
        m.options.push_back(delayed(rng, fault, delay, one_run));
        // Many wrong bytes are slow to record: the ESC comes a few pages
        // after they can start.
        unsigned limit =
            FRAME_TEST_PAGES + PAGES_PER_BANK_RUN * slot + heavy_at + 1 + rng_below(rng, 6);
        if (delay + 6 > limit) limit = delay + 6;
        if (heavy_at && esc_at > limit) esc_at = limit;
    }
    if (!installed.empty() && rng_chance(rng, 8)) {
        unsigned delay = delay_for(rng, one_run);
        m.options.push_back("--card-fault");
        m.options.push_back(delayed(rng, board_fault(rng), delay, one_run));
        unsigned limit = FRAME_TEST_PAGES + FIRST_VERIFY + 1 + rng_below(rng, 6) + delay;
        if (esc_at > limit) esc_at = limit;
    }
    if (rng_chance(rng, 8)) {
        // Foreign RAM at the other frame segment: found first when it is D000.
        bool low = std::string(frame) != "D000";
        m.options.push_back("--ram");
        m.options.push_back(low ? "D000" : "E000");
        unsigned limit = FRAME_TEST_PAGES + FIRST_VERIFY + 6;
        if (low && esc_at > limit) esc_at = limit;
    }
    // Other keys too, before or after the ESC, in the order of their pages
    // (a page count starts at 1).
    std::vector<std::pair<unsigned, std::string>> keys = {{esc_at, "esc"}};
    unsigned extra = rng_chance(rng, 30) ? 1 + rng_below(rng, 3) : 0;
    for (unsigned i = 0; i < extra; i++)
        keys.push_back({1 + rng_below(rng, esc_at + 19), rng_chance(rng, 40)
                                                             ? "ext:" + hex(rng_below(rng, 256))
                                                             : KEY_NAMES[rng_below(rng, 6)]});
    std::stable_sort(keys.begin(), keys.end(),
                     [](const std::pair<unsigned, std::string>& a,
                        const std::pair<unsigned, std::string>& b) { return a.first < b.first; });
    std::string script;
    for (const auto& k : keys)
        script += (script.empty() ? "" : ",") + k.second + "@pages=" + std::to_string(k.first);
    m.options.push_back("--keys");
    m.options.push_back(script);
    return m;
}
