// Reading the named parts out of the report: a table of the report's
// phrases, each with the part and kind it names, matched along the first
// sentence of each finding (what comes after it is advice: "Check ...",
// "replace U3"). A new wording of the report is a new row.
#include "bench/output/report_parts.h"

#include <cctype>
#include <cstdlib>

#include "bench/output/report_text.h"

namespace {

// Where a phrase may stand.
enum PhrasePlace : unsigned {
    IN_CARD = 1,      // a "Card: ..." line
    IN_BANK = 2,      // a bank block's "-> ..." line
    IN_FRAME = 4,     // the frame test's line
    IN_THOROUGH = 8,  // a thorough test block's "-> ..." line
    ANYWHERE = IN_CARD | IN_BANK | IN_FRAME,
};

// What a phrase names.
enum PhraseTarget : unsigned char {
    NAMES_NOTHING,  // points elsewhere (the card line above)
    NAMES_LINE,     // a line: the bank block's chip's own, or the card's on a card line
    NAMES_CHIP,     // the bank block's chip itself
    NAMES_SHARED,   // a part of the card whatever the line: CE, page register, switches
    NAMES_CELL,     // one cell of the bank block's chip: its page and offset
    NAMES_CELL_OF,  // one cell of the chip it names: its page and offset
    NAMES_GIVEN,    // the chip its pattern gives
};

// A phrase: `pattern` is text with {n} (a decimal number), {x} (hex
// digits) and {*} (any text up to what follows); `part` and `part2` are
// made from the numbers ({0}, {1}, ...). `ends`: nothing after it in the
// sentence names a part (the rest explains it). `alternative`: its parts
// are other readings of what came before.
struct Phrase {
    const char* pattern;
    unsigned places;
    PhraseTarget target;
    const char* part;
    const char* part2;
    const char* kind;
    bool ends;
    bool alternative;
    bool second_alternative = false;  // `part2` is another reading of `part`
};

// Earlier rows win where two match at one place: the longer phrases first.
const Phrase PHRASES[] = {
    {"one bad cell: page {n} off 0x{x}", IN_BANK | IN_THOROUGH, NAMES_CELL, "", nullptr, "cell",
     true, false},
    {"one bad cell of U{n}: page {n} off 0x{x}", IN_BANK, NAMES_CELL_OF, "U{0}", nullptr, "cell",
     true, false},
    // The thorough test's findings of one cell (a coupling names its victim
    // first), two addresses of one cell, and the runs' finding standing.
    {"coupling: page {n} off 0x{x}", IN_THOROUGH, NAMES_CELL, "", nullptr, "cell", true, false},
    {"page {n} off 0x{x} and page {n} off 0x{x} are one cell", IN_THOROUGH, NAMES_CHIP, "", nullptr,
     "aliased", true, false},
    {"page {n} off 0x{x}", IN_THOROUGH, NAMES_CELL, "", nullptr, "cell", true, false},
    {"the fault the runs found", IN_THOROUGH, NAMES_NOTHING, "", nullptr, "", true, false},
    {"reads always 0xFF", IN_BANK, NAMES_CHIP, "", nullptr, "not-driven", true, false},
    {"reads always 0x00", IN_BANK, NAMES_CHIP, "", nullptr, "holds-bus", true, false},
    {"mismatches vary", IN_BANK, NAMES_CHIP, "", nullptr, "vague", true, false},
    {"card-wide check:", IN_BANK, NAMES_CHIP, "", nullptr, "card-wide-check", true, false},
    {"the shared lines of the card line above", IN_BANK, NAMES_NOTHING, "", nullptr, "", true,
     false},
    {"the card line above", IN_BANK, NAMES_NOTHING, "", nullptr, "", true, false},
    {"a few bad cells", IN_BANK, NAMES_CHIP, "", nullptr, "cell", true, false},
    {"does not drive the bus", IN_BANK, NAMES_CHIP, "", nullptr, "not-driven", true, false},
    {"holds the bus", IN_BANK, NAMES_CHIP, "", nullptr, "holds-bus", true, false},
    {"bank-mask bit {n} reads 1", ANYWHERE, NAMES_SHARED, "bank-mask bit {0}", nullptr, "reads-1",
     true, false},
    {"BUILD_ID bit {n} reads", IN_CARD, NAMES_SHARED, "build bit {0}", nullptr, "changed", true,
     false},
    {"hardware-version bit {n} reads", IN_CARD, NAMES_SHARED, "hw-version bit {0}", nullptr,
     "changed", true, false},
    {"(bank {n}, absent) held in bank {n}", IN_CARD, NAMES_SHARED, "page register", nullptr,
     "absent-bank-lands", true, false},
    {"D{n}=stuck-high", IN_CARD | IN_BANK, NAMES_LINE, "D{0}", nullptr, "stuck-high", false, false},
    {"D{n}=stuck-low", IN_CARD | IN_BANK, NAMES_LINE, "D{0}", nullptr, "stuck-low", false, false},
    {"D{n} and D{n} bridged", IN_CARD | IN_BANK, NAMES_LINE, "D{0} and D{1}", nullptr, "bridged",
     false, false},
    {"D{n} stuck high", IN_CARD | IN_BANK, NAMES_LINE, "D{0}", nullptr, "stuck-high", false, false},
    {"D{n} stuck low", IN_CARD | IN_BANK, NAMES_LINE, "D{0}", nullptr, "stuck-low", false, false},
    {"A{n} and A{n} bridged", IN_CARD | IN_BANK, NAMES_LINE, "A{0} and A{1}", nullptr, "bridged",
     false, false},
    {"A{n} stuck or open", IN_CARD | IN_BANK, NAMES_LINE, "A{0}", nullptr, "stuck", false, false},
    {"writes did not reach U{n}", IN_BANK, NAMES_CHIP, "", nullptr, "writes-lost", true, false},
    {"page-register bits {n} and {n} bridged", ANYWHERE, NAMES_SHARED,
     "page-register bits {0} and {1}", nullptr, "bridged", true, false},
    {"page-register bit {n} stuck", ANYWHERE, NAMES_SHARED, "page-register bit {0}", nullptr,
     "stuck", true, false},
    {"CE of U{n} and CE of U{n} shorted", ANYWHERE, NAMES_SHARED, "CE of U{0} and CE of U{1}",
     nullptr, "shorted", false, false},
    {"CE of U{n} always active", ANYWHERE, NAMES_SHARED, "CE of U{0}", nullptr, "always-active",
     true, false},
    {"bank-mask bit {n} reads 0", ANYWHERE, NAMES_SHARED, "bank-mask bit {0}", nullptr, "reads-0",
     true, false},
    {"DIP {n} ({*}) is on", ANYWHERE, NAMES_SHARED, "DIP {0}", nullptr, "on", true, false},
    {"DIP {n} ({*}) is off", ANYWHERE, NAMES_SHARED, "DIP {0}", nullptr, "off", true, false},
    // The frame test's line after exit 3.
    {"U{n} first", IN_FRAME, NAMES_GIVEN, "U{0}", nullptr, "suspect", false, false},
    {"then DIP{n}/DIP{n}", IN_FRAME, NAMES_SHARED, "DIP {0}", "DIP {1}", "suspect", true, true},
    {"the page register's bank bits or the CE decoder", IN_FRAME, NAMES_SHARED,
     "page-register bits 5-7", nullptr, "suspect", false, false},
    {"DIP{n} and DIP{n} are both off", IN_FRAME, NAMES_SHARED, "DIP {0}", "DIP {1}", "off", true,
     false},
    // Whichever chip is selected, one holds the bus: no part it can name.
    {"chip holds the bus low under every bank's first page", IN_FRAME, NAMES_NOTHING, "", nullptr,
     "", true, false},
    // A part named in words no row above knows: named, of no known kind.
    {"CE of U{n}", ANYWHERE, NAMES_SHARED, "CE of U{0}", nullptr, "named", false, false},
    {"DIP {n}", ANYWHERE, NAMES_SHARED, "DIP {0}", nullptr, "named", false, false},
    {"page-register bit {n}", ANYWHERE, NAMES_SHARED, "page-register bit {0}", nullptr, "named",
     false, false},
    {"D{n}", IN_CARD | IN_BANK, NAMES_LINE, "D{0}", nullptr, "named", false, false},
    {"A{n}", IN_CARD | IN_BANK, NAMES_LINE, "A{0}", nullptr, "named", false, false},
    {"U{n}", IN_CARD | IN_BANK, NAMES_GIVEN, "U{0}", nullptr, "named", false, false},
};

bool word_char(char c) { return std::isalnum((unsigned char)c) != 0; }

// Matches `pattern` at `pos` of `text`: the numbers in `numbers` and the
// end of the match in `end`. A match starts and ends at a word's edge.
bool match_at(const std::string& text, size_t pos, const char* pattern, std::vector<long>& numbers,
              size_t& end) {
    if (pos > 0 && word_char(text[pos - 1]) && word_char(*pattern)) return false;
    size_t at = pos;
    for (const char* p = pattern; *p;) {
        if (p[0] == '{' && p[2] == '}') {
            char what = p[1];
            p += 3;
            if (what == '*') {
                // The shortest stretch after which the rest matches.
                for (size_t skip = at; skip <= text.size(); skip++) {
                    std::vector<long> rest;
                    if (match_at(text, skip, p, rest, end)) {
                        numbers.insert(numbers.end(), rest.begin(), rest.end());
                        return true;
                    }
                }
                return false;
            }
            bool hex = what == 'x';
            size_t digits = at;
            while (digits < text.size() && (hex ? std::isxdigit((unsigned char)text[digits])
                                                : std::isdigit((unsigned char)text[digits])))
                digits++;
            if (digits == at || digits - at > 8) return false;
            numbers.push_back(strtol(text.substr(at, digits - at).c_str(), nullptr, hex ? 16 : 10));
            at = digits;
            continue;
        }
        if (at >= text.size() || text[at] != *p) return false;
        at++;
        p++;
    }
    if (at < text.size() && at > pos && word_char(text[at - 1]) && word_char(text[at]))
        return false;
    end = at;
    return true;
}

std::string filled(const char* form, const std::vector<long>& numbers) {
    std::string out;
    for (const char* p = form; *p; p++) {
        if (p[0] == '{' && std::isdigit((unsigned char)p[1]) && p[2] == '}') {
            size_t i = (size_t)(p[1] - '0');
            if (i < numbers.size()) out += std::to_string(numbers[i]);
            p += 2;
        } else {
            out += *p;
        }
    }
    return out;
}

// Blanks run together as one, so that the report's column spacing
// ("page 33  off 0x0123") does not matter to the phrases.
std::string squeezed(const std::string& text) {
    std::string out;
    for (char c : text)
        if (c != ' ' || (!out.empty() && out.back() != ' ')) out += c;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The first sentence: up to the first full stop that ends a word.
std::string first_sentence(const std::string& text) {
    for (size_t i = 0; i < text.size(); i++)
        if (text[i] == '.' && (i + 1 == text.size() || text[i + 1] == ' '))
            return text.substr(0, i);
    return text;
}

// The number after `word` in `text` ("run 2"), -1 when there is none.
long number_after(const std::string& text, const std::string& word, long* second) {
    size_t at = text.find(word);
    if (at == std::string::npos) return -1;
    const char* start = text.c_str() + at + word.size();
    char* stop = nullptr;
    long n = strtol(start, &stop, 10);
    if (stop == start) return -1;
    if (second) *second = *stop == '-' ? strtol(stop + 1, nullptr, 10) : n;
    return n;
}

void add_part(std::vector<BenchNamedPart>& parts, const Phrase& ph, const std::string& name,
              const std::vector<long>& numbers, int chip, int finding, bool alternative) {
    BenchNamedPart p = {};
    p.finding = finding;
    p.kind = ph.kind;
    p.alternative = alternative || ph.alternative;
    p.cell_page = p.cell_offset = -1;
    p.first_page = p.last_page = -1;
    bool in_bank = chip > 0;  // a bank block's or a thorough test block's
    switch (ph.target) {
        case NAMES_NOTHING:
            return;
        case NAMES_LINE:
            p.card = !in_bank;
            p.chip = in_bank ? chip : 0;
            p.part = in_bank ? name + " of U" + std::to_string(chip) : name;
            break;
        case NAMES_CHIP:
        case NAMES_CELL:
            if (!in_bank) return;
            p.chip = chip;
            p.part = "U" + std::to_string(chip);
            if (ph.target == NAMES_CELL) {
                p.cell_page = (int)numbers[0];
                p.cell_offset = (int)numbers[1];
            }
            break;
        case NAMES_CELL_OF:
            p.chip = (int)numbers[0];
            p.part = name;
            p.cell_page = (int)numbers[1];
            p.cell_offset = (int)numbers[2];
            break;
        case NAMES_SHARED:
            p.card = true;
            p.part = name;
            break;
        case NAMES_GIVEN:
            // "on U5 only": the bank block's own chip again.
            if (in_bank && numbers[0] == chip) return;
            p.chip = (int)numbers[0];
            p.part = name;
            break;
    }
    parts.push_back(p);
}

// When set, each phrase that matched is marked here (one flag a row).
std::vector<bool>* phrases_matched = nullptr;

// The parts of one reading (the text before or after ", or ").
void read_reading(const std::string& text, unsigned place, int chip, int finding, bool alternative,
                  std::vector<BenchNamedPart>& parts) {
    for (size_t pos = 0; pos < text.size();) {
        const Phrase* found = nullptr;
        std::vector<long> numbers;
        size_t end = pos;
        for (const Phrase& ph : PHRASES) {
            numbers.clear();
            if ((ph.places & place) && match_at(text, pos, ph.pattern, numbers, end)) {
                found = &ph;
                break;
            }
        }
        if (!found) {
            pos++;
            continue;
        }
        if (phrases_matched) (*phrases_matched)[found - PHRASES] = true;
        add_part(parts, *found, filled(found->part, numbers), numbers, chip, finding, alternative);
        if (found->part2)
            add_part(parts, *found, filled(found->part2, numbers), numbers, chip, finding,
                     alternative || found->second_alternative);
        if (found->ends) return;
        pos = end;
    }
}

}  // namespace

namespace {

std::vector<BenchNamedPart> finding_parts(const std::string& text, unsigned place, int chip,
                                          int finding) {
    std::string whole = squeezed(text);
    // The frame test's line names its parts after what each segment showed.
    std::string said = place == IN_FRAME ? whole : first_sentence(whole);
    std::vector<BenchNamedPart> parts;
    size_t start = 0;
    for (bool alternative = false;; alternative = true) {
        size_t cut = said.find(", or ", start);
        read_reading(said.substr(start, cut == std::string::npos ? cut : cut - start), place,
                     chip > 0 ? chip : 0, finding, alternative, parts);
        if (cut == std::string::npos) break;
        start = cut + 5;
    }
    size_t said_at = whole.find("intermittent");
    if (said_at != std::string::npos) {
        // The window is given after the word, else anywhere in the finding.
        std::string after = whole.substr(said_at);
        long last = -1;
        long run = number_after(after, "run ", nullptr);
        if (run < 0) run = number_after(whole, "run ", nullptr);
        long first = number_after(after, "pages ", &last);
        if (first < 0) first = last = number_after(after, "page ", nullptr);
        if (first < 0) first = number_after(whole, "pages ", &last);
        for (BenchNamedPart& p : parts) {
            p.run = run > 0 ? (int)run : 1;
            p.first_page = (int)first;
            p.last_page = (int)last;
        }
    }
    return parts;
}

}  // namespace

std::vector<BenchNamedPart> bench_finding_parts(const std::string& text, int chip, int finding) {
    return finding_parts(text, chip > 0 ? IN_BANK : chip == 0 ? IN_CARD : IN_FRAME, chip, finding);
}

std::vector<BenchNamedPart> bench_thorough_finding_parts(const std::string& text, int chip,
                                                         int finding) {
    return finding_parts(text, IN_THOROUGH, chip, finding);
}

std::vector<BenchNamedPart> bench_read_named_parts(const std::string& output) {
    std::vector<BenchNamedPart> parts;
    int finding = 0;
    auto add = [&](const std::vector<BenchNamedPart>& named) {
        parts.insert(parts.end(), named.begin(), named.end());
        if (!named.empty()) finding++;
    };
    auto take = [&](const std::string& text, int chip) {
        add(bench_finding_parts(text, chip, finding));
    };
    // A block's findings: each "-> " line with the lines under it, joined.
    auto findings_of = [](const std::vector<std::string>& lines) {
        std::vector<std::string> found;
        for (const std::string& line : lines) {
            if (line.rfind("-> ", 0) == 0)
                found.push_back(line.substr(3));
            else if (!found.empty())
                found.back() += " " + line;
        }
        return found;
    };
    // A finding is its first line and the lines under it, joined.
    std::string text;
    for (const std::string& line : bench_read_card_lines(output)) {
        if (line.rfind("Card: ", 0) == 0) {
            if (!text.empty()) take(text, 0);
            text = line.substr(6);
        } else {
            text += " " + line;
        }
    }
    if (!text.empty()) take(text, 0);
    for (const BenchBankReport& bank : bench_read_report(output))
        for (const std::string& found : findings_of(bank.diagnosis)) take(found, bank.chip);
    for (const BenchThoroughBank& bank : bench_read_thorough(output).banks)
        for (const std::string& found : findings_of(bank.diagnosis))
            add(bench_thorough_finding_parts(found, bank.chip, finding));
    std::string frame = bench_read_frame_line(output);
    if (!frame.empty()) take(frame.substr(12), -1);
    return parts;
}

namespace {

std::string json_text(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

}  // namespace

std::string bench_named_parts_json(const std::vector<BenchNamedPart>& parts) {
    std::string j = "[";
    for (size_t i = 0; i < parts.size(); i++) {
        const BenchNamedPart& p = parts[i];
        std::string window = "null";
        if (p.run > 0)
            window = "{\"run\": " + std::to_string(p.run) + ", \"pages\": " +
                     (p.first_page >= 0 ? "[" + std::to_string(p.first_page) + ", " +
                                              std::to_string(p.last_page) + "]"
                                        : std::string("null")) +
                     "}";
        j += std::string(i ? ", " : "") + "{\"finding\": " + std::to_string(p.finding) +
             ", \"part\": " + json_text(p.part) + ", \"kind\": " + json_text(p.kind) +
             ", \"scope\": " + (p.card ? "\"card\"" : "\"chip\"") + ", \"window\": " + window +
             ", \"alternative\": " + (p.alternative ? "true" : "false");
        if (p.cell_page >= 0)
            j += ", \"cell\": {\"page\": " + std::to_string(p.cell_page) +
                 ", \"offset\": " + std::to_string(p.cell_offset) + "}";
        j += "}";
    }
    return j + "]";
}

std::vector<std::string> bench_phrases_unused(const std::vector<std::string>& outputs) {
    std::vector<bool> matched(sizeof PHRASES / sizeof PHRASES[0], false);
    phrases_matched = &matched;
    for (const std::string& output : outputs) bench_read_named_parts(output);
    phrases_matched = nullptr;
    std::vector<std::string> unused;
    for (size_t i = 0; i < matched.size(); i++)
        // The rows for words no other row knows name no kind: nothing prints them on purpose.
        if (!matched[i] && std::string(PHRASES[i].kind) != "named")
            unused.push_back(PHRASES[i].pattern);
    return unused;
}
