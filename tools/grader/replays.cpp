// The fault words that inject what a report names, so that a run with
// them in place of the injected faults can show whether the named set
// explains the same reads. A part whose wording leaves a choice (an
// address line "stuck or open", a page-register bit "stuck", a bridge of
// either kind) gives one word per reading.
#include <cstdio>
#include <map>

#include "tools/grader/grader.h"

namespace {

// `text` is `form` with two or three numbers and nothing after it.
bool scan(const std::string& text, const char* form, int* a, int* b = nullptr, int* c = nullptr) {
    int end = -1;
    std::string with_end = std::string(form) + "%n";
    int got = b == nullptr   ? sscanf(text.c_str(), with_end.c_str(), a, &end)
              : c == nullptr ? sscanf(text.c_str(), with_end.c_str(), a, b, &end)
                             : sscanf(text.c_str(), with_end.c_str(), a, b, c, &end);
    (void)got;
    return end == (int)text.size();
}

typedef std::vector<std::string> Words;  // "--fault", "2:float", ...

Words both(const char* option, const std::string& stem, const char* one, const char* other) {
    return {option, stem + one, option, stem + other};
}

// The readings of one part of the card as board words (pairs of option and
// word, one reading per pair), none when it cannot be injected.
Words board_readings(const BenchNamedPart& p) {
    int a = 0, b = 0;
    std::string k = p.kind;
    const char* o = "--card-fault";
    auto s = [](int x) { return std::to_string(x); };
    if (scan(p.part, "D%d and D%d", &a, &b) && k == "bridged")
        return both(o, "data-bridge:" + s(a) + ":" + s(b), ":and", ":or");
    if (scan(p.part, "D%d", &a) && (k == "stuck-high" || k == "stuck-low"))
        return {o, "data-bit:" + s(a) + (k == "stuck-high" ? ":high" : ":low")};
    if (scan(p.part, "A%d and A%d", &a, &b) && k == "bridged")
        return both(o, "addr-bridge:" + s(a) + ":" + s(b), ":and", ":or");
    if (scan(p.part, "A%d", &a) && k == "stuck") return both(o, "addr:" + s(a), ":low", ":high");
    if (scan(p.part, "page-register bits %d and %d", &a, &b))
        return both(o, "page-bridge:" + s(a) + ":" + s(b), ":and", ":or");
    if (scan(p.part, "page-register bit %d", &a))
        return both(o, "page-bit:" + s(a), ":low", ":high");
    if (scan(p.part, "CE of U%d and CE of U%d", &a, &b))
        return {o, "ce-short:" + s(a - 2) + ":" + s(b - 2)};
    if (scan(p.part, "CE of U%d", &a) && k == "always-active") return {o, "ce-active:" + s(a - 2)};
    if (scan(p.part, "bank-mask bit %d", &a) && k == "reads-0") return {o, "mask-bit:" + s(a)};
    // An empty position the mask calls fitted reads as a chip there that
    // does not drive the bus.
    if (scan(p.part, "bank-mask bit %d", &a) && k == "reads-1")
        return {o, "reg-bit:mask:" + s(a) + ":high", "--fault", s(a) + ":float"};
    if (scan(p.part, "DIP %d", &a) && (k == "on" || k == "off")) {
        std::string level = k == "on" ? ":high" : ":low";
        if (a >= 1 && a <= 4) return {o, "reg-bit:dip:" + s(a - 1) + level};
        if (a >= 5 && a <= 6) return {o, "reg-bit:dip-high:" + s(a - 5) + level};
    }
    return {};
}

// The readings of the parts a report names on one chip, as chip words.
Words chip_readings(int chip, const std::vector<BenchNamedPart>& parts) {
    std::string bank = std::to_string(chip - 2) + ":";
    const char* o = "--fault";
    unsigned high = 0, low = 0;
    int a = 0, b = 0, c = 0;
    if (parts.size() == 1) {
        const BenchNamedPart& p = parts[0];
        if (p.part == "U" + std::to_string(chip) && p.kind == "not-driven")
            return {o, bank + "float", "--card-fault",
                    "reg-bit:mask:" + std::to_string(chip - 2) + ":high"};
        if (p.part == "U" + std::to_string(chip) && p.kind == "holds-bus")
            return {o, bank + "dead"};
        // The frame test's suspect: a chip that does not drive, or one that
        // holds the bus.
        if (p.part == "U" + std::to_string(chip) && p.kind == "suspect")
            return both(o, bank, "float", "dead");
        // Writes that did not reach the chip: one that does not drive or
        // holds the bus loses them.
        if (p.part == "U" + std::to_string(chip) && p.kind == "writes-lost")
            return both(o, bank, "float", "dead");
        if (scan(p.part, "A%d and A%d of U%d", &a, &b, &c) && p.kind == "bridged")
            return both(o, bank + "addr-bridge:" + std::to_string(a) + ":" + std::to_string(b),
                        ":and", ":or");
        if (scan(p.part, "A%d of U%d", &a, &c) && p.kind == "stuck")
            return {o, bank + "addr:" + std::to_string(a), o,
                    bank + "addr-high:" + std::to_string(a)};
    }
    for (const BenchNamedPart& p : parts) {
        if (!scan(p.part, "D%d of U%d", &a, &c) || a < 0 || a > 7) return {};
        if (p.kind == "stuck-high")
            high |= 1u << a;
        else if (p.kind == "stuck-low")
            low |= 1u << a;
        else
            return {};
    }
    char mask[8];
    snprintf(mask, sizeof mask, "0x%02X", high | low);
    if (high && !low) return {o, bank + "stuck-high:" + mask};
    if (low && !high) return {o, bank + "stuck-low:" + mask};
    return {};
}

// The words of `readings` with `window` after each.
Words in_window(Words readings, const std::string& window) {
    for (size_t i = 1; i < readings.size(); i += 2) readings[i] += window;
    return readings;
}

}  // namespace

std::vector<std::vector<std::string>> grader_replays(const std::vector<BenchNamedPart>& parts,
                                                     int findings, size_t limit,
                                                     const std::string& window) {
    // Each group of parts gives its readings; a set takes one of each.
    std::vector<Words> groups;
    std::map<int, std::vector<BenchNamedPart>> by_chip;
    std::map<int, bool> chip_windowed;
    for (const BenchNamedPart& p : parts) {
        if (p.finding >= findings || p.alternative) continue;
        // A part named intermittent is injected with the window given, if any.
        if (p.run > 0 && window.empty()) return {};
        if (p.card) {
            Words readings = board_readings(p);
            if (readings.empty()) return {};
            groups.push_back(p.run > 0 ? in_window(readings, window) : readings);
        } else if (p.chip >= 2 && p.chip <= 9) {
            by_chip[p.chip].push_back(p);
            chip_windowed[p.chip] = chip_windowed[p.chip] || p.run > 0;
        } else {
            return {};
        }
    }
    for (const auto& chip : by_chip) {
        Words readings = chip_readings(chip.first, chip.second);
        if (readings.empty()) return {};
        groups.push_back(chip_windowed[chip.first] ? in_window(readings, window) : readings);
    }
    if (groups.empty()) return {};
    std::vector<std::vector<std::string>> sets = {{}};
    for (const Words& g : groups) {
        std::vector<std::vector<std::string>> longer;
        for (const auto& set : sets)
            for (size_t i = 0; i + 1 < g.size() && longer.size() < limit; i += 2) {
                std::vector<std::string> more = set;
                more.push_back(g[i]);
                more.push_back(g[i + 1]);
                longer.push_back(more);
            }
        sets = longer;
    }
    return sets;
}
