// Random scenarios by class: every fault is drawn from the rows of the
// bench's fault tables (their kinds, numbers and ranges), so a new row is
// drawn as soon as it is there; a class picks rows by what their numbers
// are or by the fault the bench reads them as, never by name.
#include <cstdio>
#include <random>

#include "bench/cli/fault_options.h"
#include "tools/grader/grader.h"

// The classes in turn, their names below in the same order.
enum ScenarioClass {
    CLASS_SINGLE_CHIP,
    CLASS_SINGLE_CARD,
    CLASS_SHARED_AND_CHIP,
    CLASS_TWO_CHIPS,
    CLASS_INTERMITTENT,
    CLASS_DELAYED,
    CLASS_ALIAS_TO_EMPTY,
    CLASS_CHIP_ENABLES,
    CLASS_CELL_AT_PROBES,
    CLASS_REGISTER_BIT,
    CLASS_OTHER_FRAME,
    CLASS_DATA_WINDOW,
    CLASS_ADDRESS_WINDOW,
    CLASS_CHECK_WINDOW,
    CLASS_LATER_RUN,
    CLASS_THREE_FAULTS,
    CLASS_CE_ACTIVE_AND_CHIP,
    CLASS_SPARSE,
    CLASS_DECODED_ELSEWHERE,
    CLASS_COUNT
};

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
    "window in a pass: data line or chip",
    "window in a pass: address line",
    "window in the card-wide check",
    "window in a later run (/R:3)",
    "three faults at once",
    "CE always active + chip fault",
    "sparse population",
    "banks decoded elsewhere",
};
const int GRADER_CLASS_COUNT = sizeof GRADER_CLASSES / sizeof GRADER_CLASSES[0];
static_assert(sizeof GRADER_CLASSES / sizeof GRADER_CLASSES[0] == CLASS_COUNT,
              "a name for every class");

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
    // The page-register writes of a healthy run: 5 before the first bank
    // test (9 with the frame at E000h and RAM at D000h, which the frame
    // test tries first), then each run: five passes of 32 pages written
    // and 32 read back for each installed bank, then the card-wide check,
    // 24 for each. The first write (counted from 1) of pass `pass` of the
    // `nth` installed bank in `run`, and of the card-wide check of `run`.
    uint64_t before_tests() const { return e000 && foreign_ram ? 9 : 5; }
    uint64_t run_start(int run) const {
        return before_tests() + (uint64_t)(run - 1) * 344 * installed().size();
    }
    uint64_t pass_start(int run, int nth, int pass) const {
        return run_start(run) + 320ull * nth + 64ull * pass + 1;
    }
    uint64_t check_start(int run) const { return run_start(run) + 320ull * installed().size() + 1; }
};

// Bank 0 is always fitted: the frame is found under its first page, and a
// card without it ends every run at the frame test, faulty or not.
unsigned draw_population(Draw& d) {
    static const std::vector<unsigned> COMMON = {0x0F, 0x0F, 0x0F, 0xFF, 0xFF, 0x03, 0x07, 0x3F};
    if (d.chance(25)) return 1 | (unsigned)d.below(256);
    return d.pick(COMMON);
}

// One bank alone, the first and the last, every other one, all but the last.
unsigned draw_sparse_population(Draw& d) {
    static const std::vector<unsigned> SPARSE = {0x01, 0x81, 0xA5, 0x7F};
    return d.pick(SPARSE);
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

// A window of a few pages inside one pass of one bank's tests (its writes,
// its reads or both), in `run`.
std::string pass_window(Draw& d, const Machine& m, int run, int nth) {
    uint64_t from = m.pass_start(run, nth, (int)d.below(5)) + d.below(64);
    return "@pages=" + std::to_string(from) + "-" + std::to_string(from + d.below(40));
}

// A window inside the card-wide check after `run`.
std::string check_window(Draw& d, const Machine& m, int run) {
    uint64_t span = 24ull * m.installed().size();
    uint64_t from = m.check_start(run) + d.below(span);
    return "@pages=" + std::to_string(from) + "-" + std::to_string(from + d.below(span / 2 + 1));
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

// Whether the bench takes board fault `f` on the machine: it refuses one
// that could never act on its banks.
bool acts_on(const Aim& aim, const SimBoardFault& f) {
    if (!aim.machine) return true;
    SimCardConfig card = SIMCARD_DEFAULTS;
    card.bank_mask = (uint8_t)aim.machine->banks;
    std::string why;
    return bench_board_fault_can_act(f, card, why);
}

// A board word from the rows `wanted` accepts (up to 200 draws), one the
// bench takes on the machine.
template <class Wanted>
std::string draw_board(Draw& d, const Aim& aim, Wanted wanted) {
    std::vector<BenchFaultForm> forms = bench_fault_forms(BENCH_BOARD_FAULTS);
    std::string word;
    for (int tries = 0; tries < 200; tries++) {
        const BenchFaultForm& form = d.pick(forms);
        word = draw_word(d, form, aim);
        SimBoardFault f = board_fault_of(word);
        if (wanted(form, f) && acts_on(aim, f)) return word;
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

bool ce_active(const BenchFaultForm&, const SimBoardFault& f) {
    return f.kind == SIM_BOARD_CE_ACTIVE;
}

FaultArg first_arg(const BenchFaultForm& form) {
    return form.args.empty() ? ARG_END : form.args[0];
}

// Faults of the data lines: a shared one, a chip's pins, a chip that does
// not drive or holds the bus.
bool data_board(const BenchFaultForm& form, const SimBoardFault&) {
    return first_arg(form) == ARG_DATA_LINE;
}
bool data_chip(const BenchFaultForm& form) {
    return first_arg(form) == ARG_BIT_MASK || first_arg(form) == ARG_END;
}

// Faults of the address lines: a shared frame-offset line, a chip's own.
bool address_board(const BenchFaultForm& form, const SimBoardFault&) {
    return first_arg(form) == ARG_FRAME_LINE;
}
bool address_chip(const BenchFaultForm& form) { return first_arg(form) == ARG_CHIP_LINE; }

// Lines, chips and the bank selection: what a window of the card-wide check
// can show.
bool check_board_fault(const BenchFaultForm& form, const SimBoardFault& f) {
    return data_board(form, f) || address_board(form, f) || first_arg(form) == ARG_PAGE_BIT ||
           chip_enable(form, f);
}
bool check_chip_fault(const BenchFaultForm& form) { return data_chip(form) || address_chip(form); }

// A bank bit of the page register stuck, or bridged with another bit.
bool bank_bit(const BenchFaultForm& form, const SimBoardFault& f) {
    if (first_arg(form) != ARG_PAGE_BIT) return false;
    return f.a >= 5 || (f.kind == SIM_BOARD_PAGE_BRIDGE && f.b >= 5);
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

// The position of `bank` among the installed banks (the order they are tested in).
int nth_installed(const Machine& m, int bank) {
    std::vector<int> banks = m.installed();
    for (size_t i = 0; i < banks.size(); i++)
        if (banks[i] == bank) return (int)i;
    return 0;
}

// A fault of the data lines (or of the address lines) for a window in a
// pass of `bank`'s tests: of the line every chip shares, or of that chip.
void add_line_window(Draw& d, GraderScenario& s, const Machine& m, const Aim& aim, int bank,
                     int run, bool address) {
    std::string window = pass_window(d, m, run, nth_installed(m, bank));
    if (d.chance(50))
        add_board(s, draw_board(d, aim, address ? address_board : data_board) + window);
    else
        add_chip(s, draw_chip(d, bank, aim, address ? address_chip : data_chip) + window);
}

}  // namespace

GraderScenario grader_scenario(uint64_t seed, uint64_t index) {
    Draw d{std::mt19937_64(mixed(seed * 0x100000001B3ull + index))};
    int klass = (int)(index % GRADER_CLASS_COUNT);
    GraderScenario s;
    s.klass = GRADER_CLASSES[klass];
    Machine m = {draw_population(d), d.chance(10), false, 1};
    if (klass == CLASS_INTERMITTENT || klass == CLASS_DELAYED || klass == CLASS_REGISTER_BIT)
        m.runs = d.chance(40) ? 2 : 1;
    if (klass == CLASS_DATA_WINDOW || klass == CLASS_ADDRESS_WINDOW || klass == CLASS_CHECK_WINDOW)
        m.runs = d.chance(30) ? 2 : 1;
    if (klass == CLASS_LATER_RUN) m.runs = 3;
    if (klass == CLASS_SPARSE) m.banks = draw_sparse_population(d);
    if (klass == CLASS_OTHER_FRAME) {
        int pick = (int)d.below(4);
        m.e000 = pick != 3;
        m.foreign_ram = pick != 2;
    }
    size_t at_least = klass == CLASS_TWO_CHIPS || klass == CLASS_SHARED_AND_CHIP ||
                              klass == CLASS_DECODED_ELSEWHERE
                          ? 2
                      : klass == CLASS_THREE_FAULTS ? 3
                                                    : 1;
    while (m.installed().size() < at_least) m.banks |= 1u << d.below(8);
    Aim aim;
    aim.machine = &m;
    int bank = d.pick(m.installed());
    switch (klass) {
        case CLASS_SINGLE_CHIP:
            add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case CLASS_SINGLE_CARD:
            add_board(s, draw_board(d, aim, any_board));
            break;
        case CLASS_SHARED_AND_CHIP:
            add_board(s, draw_board(d, aim, shared_line));
            add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case CLASS_TWO_CHIPS:
            add_chip(s, draw_chip(d, bank, aim, any_form));
            add_chip(s, draw_chip(d, other_installed(d, m, bank), aim, any_form));
            break;
        case CLASS_INTERMITTENT:
            add_any(d, s, m, aim, window_suffix(d, m, true));
            if (d.chance(30)) add_any(d, s, m, aim, "");
            break;
        case CLASS_DELAYED:
            add_any(d, s, m, aim, window_suffix(d, m, false));
            break;
        case CLASS_ALIAS_TO_EMPTY: {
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
        case CLASS_CHIP_ENABLES:
            add_board(s, draw_board(d, aim, chip_enable));
            if (d.chance(50)) {
                for (size_t before = s.faults.size(); s.faults.size() == before;)
                    add_board(s, draw_board(d, aim, chip_enable));
            } else
                add_chip(s, draw_chip(d, bank, aim, any_form));
            break;
        case CLASS_CELL_AT_PROBES:
            aim.probe_address = true;
            add_chip(s, draw_chip(d, bank, aim, one_cell));
            break;
        case CLASS_REGISTER_BIT:
            // Mostly a bit that changes during the test and stays so; now
            // and then one that comes and goes.
            add_board(s, draw_board(d, aim, register_bit) + window_suffix(d, m, d.chance(30)));
            break;
        case CLASS_DATA_WINDOW:
        case CLASS_ADDRESS_WINDOW:
            add_line_window(d, s, m, aim, bank, 1 + (int)d.below(m.runs),
                            klass == CLASS_ADDRESS_WINDOW);
            break;
        case CLASS_CHECK_WINDOW: {
            std::string window = check_window(d, m, 1 + (int)d.below(m.runs));
            if (d.chance(50))
                add_board(s, draw_board(d, aim, check_board_fault) + window);
            else
                add_chip(s, draw_chip(d, bank, aim, check_chip_fault) + window);
            break;
        }
        case CLASS_LATER_RUN:
            add_line_window(d, s, m, aim, bank, 2 + (int)d.below(2), d.chance(50));
            break;
        case CLASS_THREE_FAULTS:
            add_board(s, draw_board(d, aim, any_board));
            add_chip(s, draw_chip(d, bank, aim, any_form));
            add_chip(s, draw_chip(d, free_installed(d, m, s), aim, any_form));
            break;
        case CLASS_CE_ACTIVE_AND_CHIP: {
            std::string word = draw_board(d, aim, ce_active);
            add_board(s, word);
            int active = board_fault_of(word).a;
            bool own = d.chance(60) && (m.banks >> active & 1);
            add_chip(s, draw_chip(d, own ? active : bank, aim, any_form));
            break;
        }
        case CLASS_DECODED_ELSEWHERE: {
            std::string word = draw_board(d, aim, bank_bit);
            add_board(s, word);
            std::vector<int> elsewhere;
            for (int b : m.installed())
                if (aliased_bank(board_fault_of(word), b) != b) elsewhere.push_back(b);
            add_chip(s, draw_chip(d, elsewhere.empty() ? bank : d.pick(elsewhere), aim, any_form));
            break;
        }
        default:  // CLASS_OTHER_FRAME, CLASS_SPARSE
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
