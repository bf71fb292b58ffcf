// Random scenarios by class: every fault is drawn from the rows of the
// bench's fault tables (their kinds, numbers and ranges), so a new row is
// drawn as soon as it is there; a class picks rows by what their numbers
// are or by the fault the bench reads them as, never by name.
#include <cstdio>
#include <random>

#include "bench/cli/fault_options.h"
#include "tools/grader/grader.h"

const char* const GRADER_CLASSES[] = {
    "single chip fault",
    "single card fault",
    "shared line + chip fault",
    "two chip faults",
    "intermittent",
    "delayed",
    "page-register alias to an empty position",
    "CE combinations",
    "one bad cell at probe/walk addresses",
    "register bit changing",
    "foreign RAM / E000 frame",
};
const int GRADER_CLASS_COUNT = sizeof GRADER_CLASSES / sizeof GRADER_CLASSES[0];

namespace {

struct Draw {
    std::mt19937_64 rng;
    uint64_t below(uint64_t n) { return n ? rng() % n : 0; }
    bool chance(int percent) { return (int)below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }
};

uint64_t mixed(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

std::string hex(uint64_t n) {
    char text[24];
    snprintf(text, sizeof text, "0x%llX", (unsigned long long)n);
    return text;
}

// The machine a scenario's faults are drawn for.
struct Machine {
    unsigned banks;    // population mask, never 0
    bool e000;         // the frame at E000h, else D000h
    bool foreign_ram;  // plain RAM at the other segment
    int runs;          // the program's /R:n
    std::vector<int> installed() const {
        std::vector<int> list;
        for (int b = 0; b < 8; b++)
            if (banks >> b & 1) list.push_back(b);
        return list;
    }
    // About how many page-register writes the run makes: a window is drawn
    // inside it.
    uint64_t page_writes() const { return 360ull * installed().size() * runs; }
};

// Bank 0 is always fitted: the frame is found under its first page, and a
// card without it ends every run at the frame test, faulty or not.
unsigned draw_population(Draw& d) {
    static const std::vector<unsigned> COMMON = {0x0F, 0x0F, 0x0F, 0xFF, 0xFF, 0x03, 0x07, 0x3F};
    if (d.chance(25)) return 1 | (unsigned)d.below(256);
    return d.pick(COMMON);
}

// Hints for the numbers of one word.
struct Aim {
    bool probe_address = false;  // a bank address where the probes and walks reach
    int min_page_bit = 0;        // page-register bits from this one
    const Machine* machine = nullptr;
};

uint64_t draw_bank_addr(Draw& d, const Aim& aim) {
    if (!aim.probe_address) return d.below(bench_fault_arg_largest(ARG_BANK_ADDR) + 1);
    // The first page's offsets 0, 1, 2, 4, ... 0x2000 and its last byte,
    // or the first byte of another page.
    uint64_t pick = d.below(17);
    if (pick < 14) return pick == 0 ? 0 : 1ull << (pick - 1);
    if (pick == 14) return 0x3FFF;
    return (1 + d.below(31)) * 0x4000;
}

uint64_t draw_number(Draw& d, FaultArg arg, const Aim& aim) {
    switch (arg) {
        case ARG_BANK_ADDR:
        case ARG_VICTIM_ADDR:
            return draw_bank_addr(d, aim);
        case ARG_BIT_MASK:
            // Mostly one line, as a pin fault is.
            return d.chance(60) ? 1ull << d.below(8) : 1 + d.below(255);
        case ARG_BANK_CYCLES:
            // From well inside to well past what the test waits.
            return 1ull << (8 + d.below(14));
        case ARG_PAGE_BIT: {
            uint64_t top = bench_fault_arg_largest(ARG_PAGE_BIT);
            return aim.min_page_bit + d.below(top + 1 - aim.min_page_bit);
        }
        case ARG_BANK:
            if (aim.machine && d.chance(85)) return d.pick(aim.machine->installed());
            return d.below(bench_fault_arg_largest(ARG_BANK) + 1);
        default:
            return d.below(bench_fault_arg_largest(arg) + 1);
    }
}

// A word of `form`: its name, its numbers, its variant.
std::string draw_word(Draw& d, const BenchFaultForm& form, const Aim& aim) {
    std::string word = form.name;
    uint64_t numbers[8] = {};
    int register_bits = 8;
    for (size_t i = 0; i < form.args.size(); i++) {
        FaultArg arg = form.args[i];
        if (arg == ARG_REGISTER) {
            auto registers = bench_fault_registers();
            const auto& r = registers[d.below(registers.size())];
            register_bits = r.second;
            word += ":" + r.first;
            continue;
        }
        uint64_t n = arg == ARG_REGISTER_BIT ? d.below(register_bits) : draw_number(d, arg, aim);
        for (int tries = 0; i == 1 && form.distinct && n == numbers[0] && tries < 100; tries++)
            n = draw_number(d, arg, aim);
        numbers[i] = n;
        bool as_hex = arg == ARG_BANK_ADDR || arg == ARG_VICTIM_ADDR || arg == ARG_BIT_MASK;
        word += ":" + (as_hex ? hex(n) : std::to_string(n));
    }
    if (!form.variants.empty()) word += ":" + d.pick(form.variants);
    return word;
}

std::string window_suffix(Draw& d, const Machine& m, bool windowed) {
    uint64_t span = m.page_writes();
    uint64_t from = 1 + d.below(span);
    if (!windowed) return "@pages=" + std::to_string(from);
    uint64_t until = from + d.below(span / 3 + 1);
    return "@pages=" + std::to_string(from) + "-" + std::to_string(until);
}

// What the bench reads a board word as (its first board fault).
SimBoardFault board_fault_of(const std::string& word) {
    SimCardConfig card = SIMCARD_DEFAULTS;
    std::string error;
    if (!bench_parse_board_fault(word, card, error)) return SimBoardFault{};
    return card.board_faults[0];
}

// A board word from the rows `wanted` accepts (up to 200 draws).
template <class Wanted>
std::string draw_board(Draw& d, const Aim& aim, Wanted wanted) {
    std::vector<BenchFaultForm> forms = bench_fault_forms(BENCH_BOARD_FAULTS);
    std::string word;
    for (int tries = 0; tries < 200; tries++) {
        const BenchFaultForm& form = d.pick(forms);
        word = draw_word(d, form, aim);
        if (wanted(form, board_fault_of(word))) return word;
    }
    return word;
}

template <class Wanted>
std::string draw_chip(Draw& d, int bank, const Aim& aim, Wanted wanted) {
    std::vector<BenchFaultForm> forms = bench_fault_forms(BENCH_CHIP_FAULTS);
    std::vector<BenchFaultForm> fit;
    for (const BenchFaultForm& f : forms)
        if (wanted(f)) fit.push_back(f);
    if (fit.empty()) fit = forms;
    return std::to_string(bank) + ":" + draw_word(d, d.pick(fit), aim);
}

bool any_form(const BenchFaultForm&) { return true; }
bool any_board(const BenchFaultForm&, const SimBoardFault&) { return true; }

// The bank the page register selects for `bank` under a page-register fault.
int aliased_bank(const SimBoardFault& f, int bank) {
    unsigned page = (unsigned)bank << 5;
    unsigned a = 1u << f.a, b = 1u << f.b;
    if (f.kind == SIM_BOARD_PAGE_BIT) page = f.high ? page | a : page & ~a;
    if (f.kind == SIM_BOARD_PAGE_BRIDGE) {
        bool both = f.high ? (page & a) || (page & b) : (page & a) && (page & b);
        page = both ? page | a | b : page & ~(a | b);
    }
    return (int)(page >> 5) & 7;
}

bool aliases_to_empty(const SimBoardFault& f, unsigned banks) {
    for (int bank = 0; bank < 8; bank++) {
        int alias = aliased_bank(f, bank);
        if ((banks >> bank & 1) && alias != bank && !(banks >> alias & 1)) return true;
    }
    return false;
}

int other_installed(Draw& d, const Machine& m, int not_this) {
    std::vector<int> others;
    for (int b : m.installed())
        if (b != not_this) others.push_back(b);
    return others.empty() ? -1 : d.pick(others);
}

void add_chip(GraderScenario& s, const std::string& word) {
    s.faults.push_back("--fault");
    s.faults.push_back(word);
}

// A second board fault the same as the first would be one fault.
void add_board(GraderScenario& s, std::string word) {
    for (size_t i = 1; i < s.faults.size(); i += 2)
        if (s.faults[i] == word) return;
    s.faults.push_back("--card-fault");
    s.faults.push_back(word);
}

// A board fault of one of the lines every chip shares: a data line, a
// frame-offset line, a page-register bit inside the bank.
bool shared_line(const BenchFaultForm& form, const SimBoardFault& f) {
    FaultArg a = form.args.empty() ? ARG_END : form.args[0];
    bool inside_bank = a == ARG_PAGE_BIT && f.a < 5 && (f.kind != SIM_BOARD_PAGE_BRIDGE || f.b < 5);
    return a == ARG_DATA_LINE || a == ARG_FRAME_LINE || inside_bank;
}

bool chip_enable(const BenchFaultForm&, const SimBoardFault& f) {
    return f.kind == SIM_BOARD_CE_ACTIVE || f.kind == SIM_BOARD_CE_SHORT;
}

bool one_cell(const BenchFaultForm& form) {
    return !form.args.empty() && form.args[0] == ARG_BANK_ADDR;
}

bool register_bit(const BenchFaultForm& form, const SimBoardFault& f) {
    return (!form.args.empty() && form.args[0] == ARG_REGISTER) || f.kind == SIM_BOARD_MASK_BIT;
}

// The banks that have a chip fault already (one each).
unsigned faulty_banks(const GraderScenario& s) {
    unsigned banks = 0;
    for (size_t i = 0; i + 1 < s.faults.size(); i++)
        if (s.faults[i] == "--fault") banks |= 1u << (s.faults[i + 1][0] - '0');
    return banks;
}

int free_installed(Draw& d, const Machine& m, const GraderScenario& s) {
    std::vector<int> free;
    for (int b : m.installed())
        if (!(faulty_banks(s) >> b & 1)) free.push_back(b);
    return free.empty() ? -1 : d.pick(free);
}

// One fault of either table, on an installed bank without one for a chip.
void add_any(Draw& d, GraderScenario& s, const Machine& m, const Aim& aim,
             const std::string& suffix) {
    int bank = free_installed(d, m, s);
    if (bank >= 0 && d.chance(55))
        add_chip(s, draw_chip(d, bank, aim, any_form) + suffix);
    else
        add_board(s, draw_board(d, aim, any_board) + suffix);
}

}  // namespace

GraderScenario grader_scenario(uint64_t seed, uint64_t index) {
    Draw d{std::mt19937_64(mixed(seed * 0x100000001B3ull + index))};
    int klass = (int)(index % GRADER_CLASS_COUNT);
    GraderScenario s;
    s.klass = GRADER_CLASSES[klass];
    Machine m = {draw_population(d), d.chance(10), false, 1};
    if (klass == 4 || klass == 5 || klass == 9) m.runs = d.chance(40) ? 2 : 1;
    if (klass == 10) {
        int pick = (int)d.below(4);
        m.e000 = pick != 3;
        m.foreign_ram = pick != 2;
    }
    if (klass == 3 || klass == 2) {
        while (m.installed().size() < 2) m.banks |= 1u << d.below(8);
    }
    Aim aim;
    aim.machine = &m;
    int bank = d.pick(m.installed());
    switch (klass) {
        case 0:
            add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case 1:
            add_board(s, draw_board(d, aim, any_board));
            break;
        case 2:
            add_board(s, draw_board(d, aim, shared_line));
            add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case 3:
            add_chip(s, draw_chip(d, bank, aim, any_form));
            add_chip(s, draw_chip(d, other_installed(d, m, bank), aim, any_form));
            break;
        case 4:
            add_any(d, s, m, aim, window_suffix(d, m, true));
            if (d.chance(30)) add_any(d, s, m, aim, "");
            break;
        case 5:
            add_any(d, s, m, aim, window_suffix(d, m, false));
            break;
        case 6: {
            aim.min_page_bit = 5;
            std::string word;
            for (int tries = 0; tries < 100; tries++) {
                word = draw_board(d, aim, [](const BenchFaultForm& form, const SimBoardFault&) {
                    return !form.args.empty() && form.args[0] == ARG_PAGE_BIT;
                });
                if (aliases_to_empty(board_fault_of(word), m.banks)) break;
                m.banks = draw_population(d);
            }
            add_board(s, word);
            break;
        }
        case 7:
            add_board(s, draw_board(d, aim, chip_enable));
            if (d.chance(50)) {
                for (size_t before = s.faults.size(); s.faults.size() == before;)
                    add_board(s, draw_board(d, aim, chip_enable));
            } else
                add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case 8:
            aim.probe_address = true;
            add_chip(s, draw_chip(d, bank, aim, one_cell));
            break;
        case 9:
            // Mostly a bit that changes during the test and stays so; now
            // and then one that comes and goes.
            add_board(s, draw_board(d, aim, register_bit) + window_suffix(d, m, d.chance(30)));
            break;
        default:
            add_any(d, s, m, aim, "");
            if (d.chance(30)) add_any(d, s, m, aim, "");
            break;
    }
    std::string card = "banks=" + hex(m.banks);
    if (m.e000) card += ",frame=E000";
    s.machine = {"--card", card};
    if (m.foreign_ram) s.machine.insert(s.machine.end(), {"--ram", m.e000 ? "D000" : "E000"});
    s.program = {"/R:" + std::to_string(m.runs)};
    return s;
}

std::vector<std::string> grader_words_with(const GraderScenario& s,
                                           const std::vector<std::string>& faults) {
    std::vector<std::string> words = s.machine;
    words.insert(words.end(), faults.begin(), faults.end());
    words.push_back("--");
    words.insert(words.end(), s.program.begin(), s.program.end());
    return words;
}

std::vector<std::string> grader_words(const GraderScenario& s) {
    return grader_words_with(s, s.faults);
}

std::string grader_command(const GraderScenario& s) {
    std::string command = "./run";
    for (const std::string& w : grader_words(s)) command += " " + w;
    return command;
}
