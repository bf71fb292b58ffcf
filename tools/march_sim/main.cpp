// The fault simulator of the thorough test: what the march does to a bank
// with one static fault of the memory-test literature, worked out from the
// primitives the fault stands for, not from the simulated card.
//
//   banktest-march-sim --word BANK:KIND[:ARGS] ... [--runs N] [--march TEXT]
//       for each fault word a line "WORD runs R thorough T": the wrong reads
//       of the bank in N runs of the bank tests (1 by default; a bank that
//       fails a run is not tested again) and in the thorough test after
//       them, as the program counts them; "WORD not modelled" for a fault
//       of time (leak, retention)
//   banktest-march-sim --complete [--march TEXT]
//       every instance of every static fault of one and two cells (each bit,
//       aggressor below, above and within one byte, from every state of the
//       cells it names), cells that cannot be reached and address line
//       faults through the march alone: a tally by fault, the instances it
//       misses, and exit status 1 when it misses any
//
// The march is the program's own (memtest/thorough.cpp) unless --march
// gives one as the program names its elements: "up(w00);up(r00,wFF);...".
// The bank tests' model leaves out the card-wide check's walk between the
// runs and the thorough test (offsets 0, 1, 2, 4, ... 0x2000 of a bank's
// first page and offset 0 of its pages 1, 2, 4, 8 and 16): faults at
// those cells may count otherwise on the bench.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cli/fault_options.h"
#include "tools/march_sim/fault_primitives.h"
#include "tools/march_sim/faulty_bank.h"
#include "tools/march_sim/sweeps.h"

namespace {

enum : uint32_t { BANK_BYTES = 512 * 1024, BANK_PAGES = 32 };

// The cells a fault of one or two cells names, ascending; none (every byte)
// for a fault of the chip.
std::vector<uint32_t> cells_of(const SimulatedFault& f) {
    std::vector<uint32_t> cells;
    if (needs_whole_bank(f)) return cells;
    for (const FaultPrimitive& p : f.primitives) {
        cells.push_back(p.victim);
        if (p.two_cells) cells.push_back(p.aggressor);
    }
    std::sort(cells.begin(), cells.end());
    cells.erase(std::unique(cells.begin(), cells.end()), cells.end());
    return cells;
}

int64_t run_all(FaultyBank& bank, const std::vector<Sweep>& sweeps, uint16_t first_page,
                const std::vector<uint32_t>& cells) {
    int64_t wrong = 0;
    for (const Sweep& s : sweeps) wrong += run_sweep(bank, s, first_page, cells);
    return wrong;
}

int simulate_word(const std::string& word, int runs, const std::vector<Sweep>& march) {
    SimCardConfig card = SIMCARD_DEFAULTS;
    bool taken[SIMCARD_BANKS] = {};
    std::string error;
    if (!bench_parse_bank_fault(word, card, taken, error)) {
        fprintf(stderr, "banktest-march-sim: %s\n", error.c_str());
        return 64;
    }
    int bank = 0;
    while (!taken[bank]) bank++;
    SimulatedFault fault = simulated_fault(card.faults[bank]);
    if (!fault.modelled) {
        printf("%s not modelled\n", word.c_str());
        return 0;
    }
    FaultyBank b;
    bank_start(b, BANK_BYTES, fault);
    std::vector<uint32_t> cells = cells_of(fault);
    uint16_t first_page = (uint16_t)(bank * BANK_PAGES);
    int64_t in_runs = 0;
    for (int run = 0; run < runs && in_runs == 0; run++)
        in_runs = run_all(b, bank_test_sweeps(), first_page, cells);
    int64_t in_march = run_all(b, march, first_page, cells);
    printf("%s runs %lld thorough %lld\n", word.c_str(), (long long)in_runs, (long long)in_march);
    return 0;
}

// One instance of a fault to try: the fault, in words, on a bank of `size`.
struct Instance {
    SimFault fault;
    std::string text;
};

struct Family {
    const char* name;
    uint32_t size;
    std::vector<Instance> instances;
};

SimFault make(SimFaultKind kind, uint32_t addr, int bit) {
    SimFault f = {};
    f.kind = kind;
    f.addr = addr;
    f.mask = (uint8_t)(1u << bit);
    return f;
}

std::string cell_text(uint32_t addr, int bit) {
    return "byte " + std::to_string(addr) + " D" + std::to_string(bit);
}

// The one-cell faults: each bit of byte 1 of a bank of 4.
void one_cell_families(std::vector<Family>& out) {
    const struct {
        const char* name;
        SimFaultKind kinds[2];
        const char* words[2];
        bool by_held;  // the two are one kind with held 0 and 1
    } rows[] = {
        {"stuck-at (SF)", {SIM_FAULT_CELL_LOW, SIM_FAULT_CELL_HIGH}, {"at 0", "at 1"}, false},
        {"transition (TF)", {SIM_FAULT_NO_RISE, SIM_FAULT_NO_FALL}, {"up", "down"}, false},
        {"write disturb (WDF)", {SIM_FAULT_WRITE_DISTURB}, {"0", "1"}, true},
        {"read destructive (RDF)", {SIM_FAULT_READ_DESTRUCTIVE}, {"0", "1"}, true},
        {"deceptive read destructive (DRDF)", {SIM_FAULT_DECEPTIVE_READ}, {"0", "1"}, true},
        {"incorrect read (IRF)", {SIM_FAULT_INCORRECT_READ}, {"0", "1"}, true},
    };
    for (const auto& r : rows) {
        Family fam = {r.name, 4, {}};
        for (int bit = 0; bit < 8; bit++)
            for (int v = 0; v < 2; v++) {
                SimFault f = make(r.by_held ? r.kinds[0] : r.kinds[v], 1, bit);
                f.held = v;
                fam.instances.push_back(
                    {f, std::string(r.name) + " " + r.words[v] + ", " + cell_text(1, bit)});
            }
        out.push_back(fam);
    }
}

// Every place of an aggressor bit and a victim bit: bytes 1 and 2 of a bank
// of 4 either way round, and two bits of byte 1.
struct Place {
    uint32_t aggressor, victim;
    int abit, vbit;
};

std::vector<Place> places() {
    std::vector<Place> all;
    for (int a = 0; a < 8; a++)
        for (int v = 0; v < 8; v++) {
            all.push_back({1, 2, a, v});
            all.push_back({2, 1, a, v});
            if (a != v) all.push_back({1, 1, a, v});
        }
    return all;
}

void two_cell_families(std::vector<Family>& out) {
    struct Variant {
        SimFaultKind kind;
        bool rising, state, forced, held, by_read;
        const char* text;
    };
    const struct {
        const char* name;
        std::vector<Variant> variants;
    } rows[] = {
        {"state coupling (CFst)",
         {{SIM_FAULT_CF_STATE, 0, 0, 0, 0, 0, "<0;1/0/->"},
          {SIM_FAULT_CF_STATE, 0, 0, 1, 0, 0, "<0;0/1/->"},
          {SIM_FAULT_CF_STATE, 0, 1, 0, 0, 0, "<1;1/0/->"},
          {SIM_FAULT_CF_STATE, 0, 1, 1, 0, 0, "<1;0/1/->"}}},
        {"disturb coupling (CFds)",
         {{SIM_FAULT_CF_IDEMPOTENT, 1, 0, 1, 0, 0, "<0w1;0/1/->"},
          {SIM_FAULT_CF_IDEMPOTENT, 1, 0, 0, 0, 0, "<0w1;1/0/->"},
          {SIM_FAULT_CF_IDEMPOTENT, 0, 0, 1, 0, 0, "<1w0;0/1/->"},
          {SIM_FAULT_CF_IDEMPOTENT, 0, 0, 0, 0, 0, "<1w0;1/0/->"},
          {SIM_FAULT_CF_DISTURB, 0, 0, 0, 0, 0, "<0w0;0/1/->"},
          {SIM_FAULT_CF_DISTURB, 0, 0, 0, 1, 0, "<0w0;1/0/->"},
          {SIM_FAULT_CF_DISTURB, 0, 1, 0, 0, 0, "<1w1;0/1/->"},
          {SIM_FAULT_CF_DISTURB, 0, 1, 0, 1, 0, "<1w1;1/0/->"},
          {SIM_FAULT_CF_DISTURB, 0, 0, 0, 0, 1, "<0r0;0/1/->"},
          {SIM_FAULT_CF_DISTURB, 0, 0, 0, 1, 1, "<0r0;1/0/->"},
          {SIM_FAULT_CF_DISTURB, 0, 1, 0, 0, 1, "<1r1;0/1/->"},
          {SIM_FAULT_CF_DISTURB, 0, 1, 0, 1, 1, "<1r1;1/0/->"}}},
        {"transition coupling (CFtr)",
         {{SIM_FAULT_CF_TRANSITION, 1, 0, 0, 0, 0, "<0;0w1/0/->"},
          {SIM_FAULT_CF_TRANSITION, 0, 0, 0, 0, 0, "<0;1w0/1/->"},
          {SIM_FAULT_CF_TRANSITION, 1, 1, 0, 0, 0, "<1;0w1/0/->"},
          {SIM_FAULT_CF_TRANSITION, 0, 1, 0, 0, 0, "<1;1w0/1/->"}}},
    };
    std::vector<Place> all = places();
    auto add = [&](const char* name, const std::vector<Variant>& variants) {
        Family fam = {name, 4, {}};
        for (const Variant& v : variants)
            for (const Place& p : all) {
                SimFault f = make(v.kind, p.aggressor, p.abit);
                f.victim = p.victim;
                f.victim_mask = (uint8_t)(1u << p.vbit);
                f.rising = v.rising;
                f.state = v.state;
                f.forced = v.forced;
                f.held = v.held;
                f.by_read = v.by_read;
                fam.instances.push_back({f, std::string(v.text) + " aggressor " +
                                                cell_text(p.aggressor, p.abit) + ", victim " +
                                                cell_text(p.victim, p.vbit)});
            }
        out.push_back(fam);
    };
    for (const auto& r : rows) add(r.name, r.variants);
    // The faults of an operation on the victim while the aggressor holds a state.
    const struct {
        const char* name;
        SimFaultKind kind;
        char op;
    } victim_ops[] = {
        {"write disturb coupling (CFwd)", SIM_FAULT_CF_WRITE_DISTURB, 'w'},
        {"read destructive coupling (CFrd)", SIM_FAULT_CF_READ_DESTRUCTIVE, 'r'},
        {"deceptive read destructive coupling (CFdrd)", SIM_FAULT_CF_DECEPTIVE_READ, 'r'},
        {"incorrect read coupling (CFir)", SIM_FAULT_CF_INCORRECT_READ, 'r'},
    };
    // "<s;v w v>" or "<s;v r v>", for the list of instances missed.
    static char texts[4][4][12];
    for (size_t k = 0; k < 4; k++) {
        std::vector<Variant> variants;
        for (int sv = 0; sv < 4; sv++) {
            snprintf(texts[k][sv], sizeof texts[k][sv], "<%d;%d%c%d>", sv >> 1, sv & 1,
                     victim_ops[k].op, sv & 1);
            variants.push_back(
                {victim_ops[k].kind, 0, (bool)(sv >> 1), 0, (bool)(sv & 1), 0, texts[k][sv]});
        }
        add(victim_ops[k].name, variants);
    }
    add("inversion coupling (CFin)", {{SIM_FAULT_CF_INVERT, 1, 0, 0, 0, 0, "<up;invert>"},
                                      {SIM_FAULT_CF_INVERT, 0, 0, 0, 0, 0, "<down;invert>"}});
}

void chip_families(std::vector<Family>& out) {
    Family open = {"stuck-open (SOF)", 4, {}};
    for (uint32_t addr = 0; addr < 4; addr++) {
        SimFault f = make(SIM_FAULT_STUCK_OPEN, addr, 0);
        open.instances.push_back({f, "stuck-open byte " + std::to_string(addr)});
    }
    out.push_back(open);
    Family af = {"address decoder (AF)", 16, {}};
    for (int line = 0; line < 4; line++) {
        SimFault f = make(SIM_FAULT_ADDR, 0, 0);
        f.line = (uint8_t)line;
        af.instances.push_back({f, "A" + std::to_string(line) + " open"});
        f.kind = SIM_FAULT_ADDR_HIGH;
        af.instances.push_back({f, "A" + std::to_string(line) + " stuck high"});
        for (int other = line + 1; other < 4; other++) {
            f.line2 = (uint8_t)other;
            f.kind = SIM_FAULT_ADDR_AND;
            std::string pair = "A" + std::to_string(line) + " and A" + std::to_string(other);
            af.instances.push_back({f, pair + " bridged (AND)"});
            f.kind = SIM_FAULT_ADDR_OR;
            af.instances.push_back({f, pair + " bridged (OR)"});
        }
    }
    out.push_back(af);
}

// Whether the march reads a cell wrong from every state the instance's
// cells may hold before it (every bit it names, both ways; the whole bank
// all 0 or all 1 for a fault of the chip).
bool caught(const Instance& in, uint32_t size, const std::vector<Sweep>& march) {
    SimulatedFault fault = simulated_fault(in.fault);
    std::vector<uint32_t> cells = cells_of(fault);
    std::vector<std::pair<uint32_t, int>> bits;
    for (const FaultPrimitive& p : fault.primitives) {
        bits.push_back({p.victim, p.victim_bit});
        if (p.two_cells) bits.push_back({p.aggressor, p.aggressor_bit});
    }
    std::sort(bits.begin(), bits.end());
    bits.erase(std::unique(bits.begin(), bits.end()), bits.end());
    bool whole = needs_whole_bank(fault);
    unsigned states = whole ? 2 : 1u << bits.size();
    for (unsigned s = 0; s < states; s++) {
        FaultyBank bank;
        bank_start(bank, size, fault);
        if (whole) bank.cells.assign(size, s ? 0xFF : 0x00);
        for (size_t i = 0; i < bits.size() && !whole; i++)
            if ((s >> i) & 1) bank.cells[bits[i].first] |= (uint8_t)(1u << bits[i].second);
        if (run_all(bank, march, 0, cells) == 0) return false;
    }
    return true;
}

// A march that reads a byte before it writes it there fails a fault-free
// bank whatever it held: every fault would count as caught.
bool passes_fault_free(const std::vector<Sweep>& march) {
    for (uint8_t held : {0x00, 0xFF, 0x5A}) {
        FaultyBank bank;
        bank_start(bank, 16, SimulatedFault());
        bank.cells.assign(16, held);
        if (run_all(bank, march, 0, {}) != 0) return false;
    }
    return true;
}

int check_complete(const std::vector<Sweep>& march) {
    if (!passes_fault_free(march)) {
        fprintf(stderr,
                "banktest-march-sim: the march reads a byte wrong on a fault-free bank "
                "(a read before the byte is written)\n");
        return 64;
    }
    std::vector<Family> families;
    one_cell_families(families);
    two_cell_families(families);
    chip_families(families);
    size_t ops = 0;
    for (const Sweep& s : march) ops += s.ops.size();
    printf("march: %zu elements, %zun\n", march.size(), ops);
    printf("%-45s %9s %7s\n", "fault", "instances", "caught");
    size_t all = 0, all_caught = 0;
    std::vector<std::string> missed;
    for (const Family& fam : families) {
        size_t n = 0;
        for (const Instance& in : fam.instances) {
            if (caught(in, fam.size, march))
                n++;
            else
                missed.push_back(in.text);
        }
        printf("%-45s %9zu %7zu\n", fam.name, fam.instances.size(), n);
        all += fam.instances.size();
        all_caught += n;
    }
    printf("%-45s %9zu %7zu\n", "all", all, all_caught);
    for (size_t i = 0; i < missed.size() && i < 40; i++) printf("missed: %s\n", missed[i].c_str());
    if (missed.size() > 40) printf("missed: ... %zu more\n", missed.size() - 40);
    return missed.empty() ? 0 : 1;
}

int usage() {
    fprintf(stderr,
            "usage: banktest-march-sim --word BANK:KIND[:ARGS] ... [--runs N] [--march TEXT]\n"
            "       banktest-march-sim --complete [--march TEXT]\n");
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> words;
    std::string march_text;
    bool complete = false;
    int runs = 1;
    for (int i = 1; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--complete") {
            complete = true;
        } else if (a == "--word" && i + 1 < argc) {
            words.push_back(argv[++i]);
        } else if (a == "--march" && i + 1 < argc) {
            march_text = argv[++i];
        } else if (a == "--runs" && i + 1 < argc) {
            runs = atoi(argv[++i]);
            if (runs < 1 || runs > 99) return usage();
        } else {
            return usage();
        }
    }
    if (complete == !words.empty()) return usage();
    std::vector<Sweep> march = program_march();
    std::string error;
    if (!march_text.empty() && !parse_march(march_text, march, error)) {
        fprintf(stderr, "banktest-march-sim: --march: %s\n", error.c_str());
        return 64;
    }
    if (complete) return check_complete(march);
    for (const std::string& word : words) {
        int status = simulate_word(word, runs, march);
        if (status) return status;
    }
    return 0;
}
