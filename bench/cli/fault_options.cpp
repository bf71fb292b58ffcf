// Parsing of the fault words: one table row per fault kind says what its
// numbers are, which word after them picks the variant, and what the kind
// does, for --help and the README.
#include "bench/cli/fault_options.h"

#include <algorithm>
#include <vector>

#include "bench/cli/number.h"
#include "bench/cli/option_text.h"

namespace {

// What a variant word sets, beyond picking the kind: for the two words of
// the row, which of the fault's flags the second of them (variant 1) sets.
enum VariantFlag : uint8_t {
    FLAG_NONE,
    FLAG_RISING,
    FLAG_STATE,
    FLAG_FORCED,
    FLAG_HELD,
    FLAG_BY_READ
};

// The identification registers a fault may name, and how many bits each
// drives (the switch registers fewer than eight).
struct IdRegister {
    const char* name;
    uint8_t reg;
    uint8_t bits;
};

const IdRegister ID_REGISTERS[] = {
    {"build", SIMCARD_REG_BUILD_ID, 8},    {"hw", SIMCARD_REG_HW_VERSION, 8},
    {"mask", SIMCARD_REG_BANK_MASK, 8},    {"dip", SIMCARD_REG_DIP_LOW, 4},
    {"dip-high", SIMCARD_REG_DIP_HIGH, 2},
};

enum { FAULT_ARGS_MAX = 4, VARIANT_WORDS = 3 };

struct FaultSyntax {
    const char* name;
    FaultArg args[FAULT_ARGS_MAX];
    bool distinct;  // the first two numbers must differ
    const char*
        variants[2];  // the word after the numbers: picks kinds[0] or kinds[1]; none when null
    uint8_t kinds[2];
    const char* form;         // the word, e.g. "stuck-high:MASK"
    const char* ranges;       // what its numbers may be, null when it has none
    const char* description;  // what the fault does, for --help and the README
    // A coupling's two cells (the first two numbers an address and a bit,
    // the next two another address and bit) must not be one bit.
    bool distinct_cells = false;
    // A second and a third word after the first, each with its own two
    // choices; and the flag each of the words sets when its second choice
    // is taken.
    const char* variants2[2] = {nullptr, nullptr};
    VariantFlag flags[VARIANT_WORDS] = {FLAG_NONE, FLAG_NONE, FLAG_NONE};
    const char* variants3[2] = {nullptr, nullptr};
};

const FaultSyntax BANK_FAULTS[] = {
    {"float",
     {},
     false,
     {},
     {SIM_FAULT_FLOAT},
     "float",
     nullptr,
     "not driven: reads 0xFF, writes lost"},
    {"dead", {}, false, {}, {SIM_FAULT_DEAD}, "dead", nullptr, "reads 0x00, writes lost"},
    {"stuck-high",
     {ARG_BIT_MASK},
     false,
     {},
     {SIM_FAULT_STUCK_HIGH},
     "stuck-high:MASK",
     "MASK 0x01-0xFF",
     "the bits of MASK (0x01-0xFF) read 1"},
    {"stuck-low",
     {ARG_BIT_MASK},
     false,
     {},
     {SIM_FAULT_STUCK_LOW},
     "stuck-low:MASK",
     "MASK 0x01-0xFF",
     "the bits of MASK (0x01-0xFF) read 0"},
    {"addr",
     {ARG_CHIP_LINE},
     false,
     {},
     {SIM_FAULT_ADDR},
     "addr:N",
     "an address line N of 0-18",
     "address line N (0-18) open, read as 0: two addresses share each cell"},
    {"addr-high",
     {ARG_CHIP_LINE},
     false,
     {},
     {SIM_FAULT_ADDR_HIGH},
     "addr-high:N",
     "an address line N of 0-18",
     "address line N (0-18) stuck high: two addresses share each cell"},
    {"addr-bridge",
     {ARG_CHIP_LINE, ARG_CHIP_LINE},
     true,
     {"and", "or"},
     {SIM_FAULT_ADDR_AND, SIM_FAULT_ADDR_OR},
     "addr-bridge:I:J:and|or",
     "two different address lines 0-18",
     "address lines I and J (0-18) bridged: both carry the AND (or the OR) of the two"},
    {"flip",
     {ARG_BANK_ADDR, ARG_BIT_MASK},
     false,
     {},
     {SIM_FAULT_FLIP},
     "flip:ADDR:MASK",
     "ADDR 0x0-0x7FFFF and MASK 0x01-0xFF",
     "the byte at ADDR reads with MASK inverted"},
    {"cell",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CELL_LOW, SIM_FAULT_CELL_HIGH},
     "cell:ADDR:BIT:0|1",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "bit BIT (0-7) of the byte at ADDR always reads 0 (or 1)"},
    {"transition",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"up", "down"},
     {SIM_FAULT_NO_RISE, SIM_FAULT_NO_FALL},
     "transition:ADDR:BIT:up|down",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "bit BIT at ADDR cannot rise (up) or fall (down): such a write keeps the old bit"},
    {"couple",
     {ARG_BANK_ADDR, ARG_VICTIM_ADDR, ARG_BIT_MASK},
     true,
     {},
     {SIM_FAULT_COUPLE},
     "couple:AGGR:VICTIM:MASK",
     "two different addresses 0x0-0x7FFFF and MASK 0x01-0xFF",
     "a write to AGGR inverts the MASK bits at VICTIM (another address); the bench's own fault, "
     "not the literature's inversion coupling (cf-invert)"},
    {"retention",
     {ARG_BANK_ADDR, ARG_BANK_CYCLES},
     false,
     {},
     {SIM_FAULT_RETENTION},
     "retention:ADDR:N",
     "ADDR 0x0-0x7FFFF and N bank cycles 0-4294967295",
     "the byte at ADDR reads inverted once its chip has had N more cycles since it was written; "
     "the bench's own fault, not the literature's data retention fault (leak)"},
    {"cf-invert",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"down", "up"},
     {SIM_FAULT_CF_INVERT, SIM_FAULT_CF_INVERT},
     "cf-invert:AGGR:BIT:VICTIM:VBIT:up|down",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "inversion coupling: bit BIT at AGGR rising (up) or falling (down) inverts bit VBIT at "
     "VICTIM (another byte, or another bit of the same)",
     true,
     {nullptr, nullptr},
     {FLAG_RISING, FLAG_NONE}},
    {"cf-idem",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"down", "up"},
     {SIM_FAULT_CF_IDEMPOTENT, SIM_FAULT_CF_IDEMPOTENT},
     "cf-idem:AGGR:BIT:VICTIM:VBIT:up|down:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "idempotent coupling: bit BIT at AGGR rising (up) or falling (down) sets bit VBIT at "
     "VICTIM to 0 (or 1)",
     true,
     {"0", "1"},
     {FLAG_RISING, FLAG_FORCED}},
    {"cf-state",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_STATE, SIM_FAULT_CF_STATE},
     "cf-state:AGGR:BIT:VICTIM:VBIT:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "state coupling: while bit BIT at AGGR holds the first 0 (or 1), bit VBIT at VICTIM is "
     "held at the second",
     true,
     {"0", "1"},
     {FLAG_STATE, FLAG_FORCED}},
    {"stuck-open",
     {ARG_BANK_ADDR},
     false,
     {},
     {SIM_FAULT_STUCK_OPEN},
     "stuck-open:ADDR",
     "ADDR 0x0-0x7FFFF",
     "the byte at ADDR cannot be reached: a write is lost, a read gives what the chip's previous "
     "read gave"},
    {"leak",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_MILLISECONDS},
     false,
     {"0", "1"},
     {SIM_FAULT_LEAK, SIM_FAULT_LEAK},
     "leak:ADDR:BIT:MS:0|1",
     "ADDR 0x0-0x7FFFF, BIT 0-7 and MS 0-4294967295",
     "bit BIT at ADDR turns to 0 (or 1) once it has held the other value for MS ms of the "
     "machine's time since it was written",
     false,
     {nullptr, nullptr},
     {FLAG_FORCED, FLAG_NONE}},
    {"write-disturb",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_WRITE_DISTURB, SIM_FAULT_WRITE_DISTURB},
     "write-disturb:ADDR:BIT:0|1",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "write disturb: a write of 0 (or 1) to bit BIT at ADDR while it holds that value turns it",
     false,
     {nullptr, nullptr},
     {FLAG_HELD, FLAG_NONE}},
    {"read-destructive",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_READ_DESTRUCTIVE, SIM_FAULT_READ_DESTRUCTIVE},
     "read-destructive:ADDR:BIT:0|1",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "read destructive: a read of bit BIT at ADDR while it holds 0 (or 1) turns it and gives the "
     "turned value",
     false,
     {nullptr, nullptr},
     {FLAG_HELD, FLAG_NONE}},
    {"deceptive-read",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_DECEPTIVE_READ, SIM_FAULT_DECEPTIVE_READ},
     "deceptive-read:ADDR:BIT:0|1",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "deceptive read destructive: a read of bit BIT at ADDR while it holds 0 (or 1) gives that "
     "value but turns the bit",
     false,
     {nullptr, nullptr},
     {FLAG_HELD, FLAG_NONE}},
    {"incorrect-read",
     {ARG_BANK_ADDR, ARG_CELL_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_INCORRECT_READ, SIM_FAULT_INCORRECT_READ},
     "incorrect-read:ADDR:BIT:0|1",
     "ADDR 0x0-0x7FFFF and BIT 0-7",
     "incorrect read: a read of bit BIT at ADDR while it holds 0 (or 1) gives the other value; "
     "the bit keeps its own",
     false,
     {nullptr, nullptr},
     {FLAG_HELD, FLAG_NONE}},
    {"cf-transition",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_TRANSITION, SIM_FAULT_CF_TRANSITION},
     "cf-transition:AGGR:BIT:VICTIM:VBIT:0|1:up|down",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "transition coupling: while bit BIT at AGGR holds 0 (or 1), bit VBIT at VICTIM cannot rise "
     "(up) or fall (down)",
     true,
     {"down", "up"},
     {FLAG_STATE, FLAG_RISING}},
    {"cf-write-disturb",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_WRITE_DISTURB, SIM_FAULT_CF_WRITE_DISTURB},
     "cf-write-disturb:AGGR:BIT:VICTIM:VBIT:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "write disturb coupling: while bit BIT at AGGR holds the first 0 (or 1), a write of the "
     "second to bit VBIT at VICTIM while it holds that value turns it",
     true,
     {"0", "1"},
     {FLAG_STATE, FLAG_HELD}},
    {"cf-read-destructive",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_READ_DESTRUCTIVE, SIM_FAULT_CF_READ_DESTRUCTIVE},
     "cf-read-destructive:AGGR:BIT:VICTIM:VBIT:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "read destructive coupling: while bit BIT at AGGR holds the first 0 (or 1), a read of bit "
     "VBIT at VICTIM while it holds the second turns it and gives the turned value",
     true,
     {"0", "1"},
     {FLAG_STATE, FLAG_HELD}},
    {"cf-deceptive-read",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_DECEPTIVE_READ, SIM_FAULT_CF_DECEPTIVE_READ},
     "cf-deceptive-read:AGGR:BIT:VICTIM:VBIT:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "deceptive read destructive coupling: while bit BIT at AGGR holds the first 0 (or 1), a read "
     "of bit VBIT at VICTIM while it holds the second gives that value but turns the bit",
     true,
     {"0", "1"},
     {FLAG_STATE, FLAG_HELD}},
    {"cf-incorrect-read",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"0", "1"},
     {SIM_FAULT_CF_INCORRECT_READ, SIM_FAULT_CF_INCORRECT_READ},
     "cf-incorrect-read:AGGR:BIT:VICTIM:VBIT:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "incorrect read coupling: while bit BIT at AGGR holds the first 0 (or 1), a read of bit VBIT "
     "at VICTIM while it holds the second gives the other value",
     true,
     {"0", "1"},
     {FLAG_STATE, FLAG_HELD}},
    {"cf-disturb",
     {ARG_BANK_ADDR, ARG_CELL_BIT, ARG_VICTIM_ADDR, ARG_VICTIM_BIT},
     false,
     {"w", "r"},
     {SIM_FAULT_CF_DISTURB, SIM_FAULT_CF_DISTURB},
     "cf-disturb:AGGR:BIT:VICTIM:VBIT:w|r:0|1:0|1",
     "AGGR and VICTIM 0x0-0x7FFFF and BIT and VBIT 0-7, not one bit",
     "disturb coupling: a write of its own value (w) or a read (r) of bit BIT at AGGR while it "
     "holds the first 0 (or 1) turns bit VBIT at VICTIM when that holds the second",
     true,
     {"0", "1"},
     {FLAG_BY_READ, FLAG_STATE, FLAG_HELD},
     {"0", "1"}},
};

const FaultSyntax BOARD_FAULTS[] = {
    {"page-bit",
     {ARG_PAGE_BIT},
     false,
     {"low", "high"},
     {SIM_BOARD_PAGE_BIT, SIM_BOARD_PAGE_BIT},
     "page-bit:N:high|low",
     "a page-register bit N of 0-7",
     "page-register bit N (0-7) stuck: another page, or bank, is decoded"},
    {"page-bridge",
     {ARG_PAGE_BIT, ARG_PAGE_BIT},
     true,
     {"and", "or"},
     {SIM_BOARD_PAGE_BRIDGE, SIM_BOARD_PAGE_BRIDGE},
     "page-bridge:N:M:and|or",
     "two different page-register bits 0-7",
     "page-register bits N and M bridged: both carry the AND (or the OR)"},
    {"ce-active",
     {ARG_BANK},
     false,
     {},
     {SIM_BOARD_CE_ACTIVE},
     "ce-active:B",
     "a bank B of 0-7",
     "the chip enable of bank B (0-7) always active: that chip joins every cycle"},
    {"ce-short",
     {ARG_BANK, ARG_BANK},
     true,
     {},
     {SIM_BOARD_CE_SHORT},
     "ce-short:B:C",
     "two different banks 0-7",
     "the chip enables of banks B and C shorted: either enables both"},
    {"data-bit",
     {ARG_DATA_LINE},
     false,
     {"low", "high"},
     {SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BIT},
     "data-bit:N:high|low",
     "a data line N of 0-7",
     "shared data line N (0-7) stuck, for reads and writes"},
    {"data-bridge",
     {ARG_DATA_LINE, ARG_DATA_LINE},
     true,
     {"and", "or"},
     {SIM_BOARD_DATA_BRIDGE, SIM_BOARD_DATA_BRIDGE},
     "data-bridge:N:M:and|or",
     "two different data lines 0-7",
     "shared data lines N and M bridged: both carry the AND (or the OR)"},
    {"mask-bit",
     {ARG_BANK},
     false,
     {},
     {SIM_BOARD_MASK_BIT},
     "mask-bit:B",
     "a bank B of 0-7",
     "the bank mask register reads bank B as absent"},
    {"addr",
     {ARG_FRAME_LINE},
     false,
     {"low", "high"},
     {SIM_BOARD_ADDR_BIT, SIM_BOARD_ADDR_BIT},
     "addr:N:high|low",
     "a frame-offset line N of 0-13",
     "shared frame-offset line N (A0-A13) stuck, in every chip at once"},
    {"addr-bridge",
     {ARG_FRAME_LINE, ARG_FRAME_LINE},
     true,
     {"and", "or"},
     {SIM_BOARD_ADDR_BRIDGE, SIM_BOARD_ADDR_BRIDGE},
     "addr-bridge:I:J:and|or",
     "two different frame-offset lines 0-13",
     "shared frame-offset lines I and J (0-13) bridged: both carry the AND (or the OR)"},
    {"reg-bit",
     {ARG_REGISTER, ARG_REGISTER_BIT},
     false,
     {"low", "high"},
     {SIM_BOARD_REG_BIT, SIM_BOARD_REG_BIT},
     "reg-bit:REG:N:high|low",
     "REG build, hw or mask and a bit N of 0-7, dip and N 0-3, or dip-high and N 0-1",
     "bit N of a register stuck when read: REG build, hw or mask (N 0-7), dip (switches 1-4, N "
     "0-3) or dip-high (switches 5-6, N 0-1)"},
};

uint64_t largest(FaultArg arg) {
    switch (arg) {
        case ARG_BANK_ADDR:
        case ARG_VICTIM_ADDR:
            return SIMCARD_BANK_SIZE - 1;
        case ARG_BIT_MASK:
            return 0xFF;
        case ARG_CHIP_LINE:
            return 18;
        case ARG_BANK_CYCLES:
            return 0xFFFFFFFFu;
        case ARG_MILLISECONDS:
            return 0xFFFFFFFFu;
        case ARG_CELL_BIT:
        case ARG_VICTIM_BIT:
        case ARG_DATA_LINE:
        case ARG_PAGE_BIT:
        case ARG_BANK:
            return 7;
        case ARG_FRAME_LINE:
            return 13;
        case ARG_END:
        case ARG_REGISTER:
        case ARG_REGISTER_BIT:
            break;
    }
    return 0;
}

size_t arg_count(const FaultSyntax& s) {
    size_t count = 0;
    while (count < FAULT_ARGS_MAX && s.args[count] != ARG_END) count++;
    return count;
}

bool fail(std::string& error, const std::string& word, const std::string& expected) {
    error = "'" + word + "': expected " + expected;
    return false;
}

// A fault word as read: the row of its kind, its numbers (a register as its
// offset), the variant chosen, the bank it names first (bank faults) and its
// window of page-register writes.
struct ParsedFault {
    const FaultSyntax* syntax;
    uint64_t numbers[FAULT_ARGS_MAX];
    int variant;
    int variant2;
    int variant3;
    uint64_t bank;
    uint32_t at_pages;
    uint32_t until_pages;
};

// One argument of a fault word into `value`. A register sets `reg`, and a
// register bit after it is checked against the bits that register drives.
bool parse_arg(FaultArg arg, const std::string& field, const IdRegister*& reg, uint64_t& value) {
    if (arg == ARG_REGISTER) {
        reg = nullptr;
        for (const IdRegister& r : ID_REGISTERS)
            if (field == r.name) reg = &r;
        if (reg) value = reg->reg;
        return reg != nullptr;
    }
    uint64_t top = arg == ARG_REGISTER_BIT ? reg->bits - 1u : largest(arg);
    if (!bench_parse_number(field, top, value)) return false;
    return arg != ARG_BIT_MASK || value != 0;
}

// Which of a variant word's two choices `word` is; false when neither.
bool pick_variant(const char* const (&choices)[2], const std::string& word, int& variant) {
    for (int v = 0; v < 2; v++)
        if (word == choices[v]) variant = v;
    return word == choices[0] || word == choices[1];
}

// Fills in the kind, numbers and variant from `fields` (the kind first);
// false when the kind is unknown (syntax stays null) or the rest does not fit.
template <size_t N>
bool parse_fields(const FaultSyntax (&table)[N], const std::vector<std::string>& fields,
                  ParsedFault& out) {
    out = ParsedFault{};
    for (const FaultSyntax& s : table) {
        if (fields[0] != s.name) continue;
        out.syntax = &s;
        size_t count = arg_count(s);
        size_t words =
            (s.variants[0] ? 1 : 0) + (s.variants2[0] ? 1 : 0) + (s.variants3[0] ? 1 : 0);
        if (fields.size() != 1 + count + words) return false;
        const IdRegister* reg = nullptr;
        for (size_t i = 0; i < count; i++)
            if (!parse_arg(s.args[i], fields[1 + i], reg, out.numbers[i])) return false;
        if (s.distinct && out.numbers[0] == out.numbers[1]) return false;
        if (s.distinct_cells && out.numbers[0] == out.numbers[2] &&
            out.numbers[1] == out.numbers[3])
            return false;
        if (!s.variants[0]) return true;
        return pick_variant(s.variants, fields[1 + count], out.variant) &&
               (!s.variants2[0] || pick_variant(s.variants2, fields[2 + count], out.variant2)) &&
               (!s.variants3[0] || pick_variant(s.variants3, fields[3 + count], out.variant3));
    }
    return false;
}

std::string expected_form(const FaultSyntax& s) {
    return s.ranges ? std::string(s.form) + " with " + s.ranges : s.form;
}

template <size_t N>
std::string kinds_usage(const char* prefix, const FaultSyntax (&table)[N]) {
    std::string text = prefix;
    for (size_t i = 0; i < N; i++) text += std::string(i ? ", " : "") + table[i].name;
    return text + " (see --help)";
}

// Cuts a trailing @pages=N or @pages=N-M off `text`: the fault is there from
// the Nth page-register write on, or only from the Nth to the Mth (both 1 to
// 0xFFFFFFFF, N <= M). `until` is 0 without an end. False when the suffix is
// there but does not fit; `text` is then left as it was.
bool take_window(std::string& text, uint64_t& from, uint64_t& until, bool& windowed) {
    size_t at = text.rfind("@pages=");
    size_t dash = at == std::string::npos ? at : text.find('-', at);
    until = 0;
    windowed = dash != std::string::npos;
    if (!windowed) return bench_take_pages_suffix(text, from);
    size_t first = at + 7;
    if (!bench_parse_number(text.substr(first, dash - first), 0xFFFFFFFFu, from) ||
        !bench_parse_number(text.substr(dash + 1), 0xFFFFFFFFu, until) || from == 0 || until < from)
        return false;
    text.erase(at);
    return true;
}

// Reads [BANK:]KIND[:ARGS][@pages=N[-M]] against `table` (the bank only
// `with_bank`); false with `error` naming the word and showing `form`.
template <size_t N>
bool parse_word(const FaultSyntax (&table)[N], bool with_bank, const char* form,
                const std::string& word, ParsedFault& out, std::string& error) {
    std::string text = word;
    uint64_t at_pages = 0, until_pages = 0;
    bool windowed = false;
    if (!take_window(text, at_pages, until_pages, windowed))
        return fail(error, word,
                    windowed ? "a window N-M of page-register writes with 1 <= N <= M <= "
                               "4294967295 after @pages="
                             : "a page-register write count of 1 to 4294967295 after @pages=");
    std::vector<std::string> fields = bench_split(text, ':');
    uint64_t bank = 0;
    if (with_bank && fields.size() < 2) return fail(error, word, kinds_usage(form, table));
    if (with_bank && !bench_parse_number(fields[0], 7, bank))
        return fail(error, word, "a bank number 0-7 before the first ':'");
    if (with_bank) fields.erase(fields.begin());
    if (!parse_fields(table, fields, out))
        return fail(error, word,
                    out.syntax ? expected_form(*out.syntax) : kinds_usage(form, table));
    out.bank = bank;
    out.at_pages = (uint32_t)at_pages;
    out.until_pages = (uint32_t)until_pages;
    return true;
}

}  // namespace

bool bench_parse_bank_fault(const std::string& word, SimCardConfig& card, bool taken[SIMCARD_BANKS],
                            std::string& error) {
    ParsedFault p;
    if (!parse_word(BANK_FAULTS, true, "BANK:KIND[:ARGS][@pages=N[-M]] with KIND ", word, p, error))
        return false;
    if (taken[p.bank])
        return fail(error, word,
                    "one fault per bank; bank " + std::to_string(p.bank) + " has one already");
    SimFault f = {};
    f.kind = (SimFaultKind)p.syntax->kinds[p.variant];
    f.at_pages = p.at_pages;
    f.until_pages = p.until_pages;
    for (size_t i = 0; i < arg_count(*p.syntax); i++) {
        uint64_t n = p.numbers[i];
        switch (p.syntax->args[i]) {
            case ARG_BANK_ADDR:
                f.addr = (uint32_t)n;
                break;
            case ARG_VICTIM_ADDR:
                f.victim = (uint32_t)n;
                break;
            case ARG_BIT_MASK:
                f.mask = (uint8_t)n;
                break;
            case ARG_CELL_BIT:
                f.mask = (uint8_t)(1u << n);
                break;
            case ARG_VICTIM_BIT:
                f.victim_mask = (uint8_t)(1u << n);
                break;
            case ARG_MILLISECONDS:
                f.accesses = (uint32_t)n;
                break;
            case ARG_CHIP_LINE:  // the first line, or a bridge's second
                (i == 0 ? f.line : f.line2) = (uint8_t)n;
                break;
            case ARG_BANK_CYCLES:
                f.accesses = (uint32_t)n;
                break;
            default:
                break;
        }
    }
    const int chosen[VARIANT_WORDS] = {p.variant, p.variant2, p.variant3};
    for (int w = 0; w < VARIANT_WORDS; w++) {
        bool second = chosen[w] == 1;
        switch (p.syntax->flags[w]) {
            case FLAG_RISING:
                f.rising = second;
                break;
            case FLAG_STATE:
                f.state = second;
                break;
            case FLAG_FORCED:
                f.forced = second;
                break;
            case FLAG_HELD:
                f.held = second;
                break;
            case FLAG_BY_READ:
                f.by_read = second;
                break;
            case FLAG_NONE:
                break;
        }
    }
    taken[p.bank] = true;
    card.faults[p.bank] = f;
    return true;
}

bool bench_parse_board_fault(const std::string& word, SimCardConfig& card, std::string& error) {
    ParsedFault p;
    if (!parse_word(BOARD_FAULTS, false, "KIND[:ARGS][@pages=N[-M]] with KIND ", word, p, error))
        return false;
    for (SimBoardFault& slot : card.board_faults) {
        if (slot.kind != SIM_BOARD_NONE) continue;
        slot.kind = (SimBoardFaultKind)p.syntax->kinds[p.variant];
        slot.a = (uint8_t)p.numbers[0];
        slot.b = (uint8_t)p.numbers[1];
        slot.high = p.variant == 1;
        slot.at_pages = p.at_pages;
        slot.until_pages = p.until_pages;
        return true;
    }
    return fail(error, word, "at most 8 --card-fault words");
}

namespace {

bool fitted(const SimCardConfig& card, int bank) { return card.bank_mask >> bank & 1; }

std::string banks_mask(const SimCardConfig& card) {
    char text[8];
    snprintf(text, sizeof text, "0x%02X", card.bank_mask);
    return text;
}

}  // namespace

bool bench_board_fault_can_act(const SimBoardFault& f, const SimCardConfig& card,
                               std::string& why) {
    switch (f.kind) {
        case SIM_BOARD_NONE:
        case SIM_BOARD_FAULT_KINDS:
            return true;
        case SIM_BOARD_PAGE_BIT:
        case SIM_BOARD_PAGE_BRIDGE:
        case SIM_BOARD_DATA_BIT:
        case SIM_BOARD_DATA_BRIDGE:
        case SIM_BOARD_ADDR_BIT:
        case SIM_BOARD_ADDR_BRIDGE:
        // A register bit stuck at what the register reads anyway cannot
        // show either, but it is a fault of the part all the same: the
        // diagnosis grader draws it as one that passes unseen.
        case SIM_BOARD_REG_BIT:
            return true;
        case SIM_BOARD_CE_ACTIVE:
            if (fitted(card, f.a)) return true;
            why = "a fitted bank: bank " + std::to_string(f.a) +
                  " is not in the card's banks mask (" + banks_mask(card) +
                  "), so its chip enable reaches no chip";
            return false;
        case SIM_BOARD_CE_SHORT:
            if (fitted(card, f.a) || fitted(card, f.b)) return true;
            why = "a fitted bank among the two: neither bank " + std::to_string(f.a) + " nor " +
                  std::to_string(f.b) + " is in the card's banks mask (" + banks_mask(card) + ")";
            return false;
        case SIM_BOARD_MASK_BIT:
            if (fitted(card, f.a)) return true;
            why = "a fitted bank: bank " + std::to_string(f.a) +
                  " reads as absent anyway (banks mask " + banks_mask(card) + ")";
            return false;
    }
    return true;
}

namespace {

template <size_t N>
std::vector<BenchFaultKind> kinds_of(const FaultSyntax (&table)[N]) {
    std::vector<BenchFaultKind> kinds;
    for (const FaultSyntax& s : table)
        kinds.push_back(BenchFaultKind{s.name, s.form, s.description});
    return kinds;
}

}  // namespace

std::vector<BenchFaultKind> bench_fault_kinds(BenchFaultGroup group) {
    return group == BENCH_CHIP_FAULTS ? kinds_of(BANK_FAULTS) : kinds_of(BOARD_FAULTS);
}

std::string bench_fault_kinds_help(BenchFaultGroup group, size_t indent, size_t width) {
    std::vector<BenchFaultKind> kinds = bench_fault_kinds(group);
    // The column of the descriptions stands beside the widest word, but no
    // further right than half the width: a longer word (a coupling's six
    // fields) has its description start two blanks after it.
    size_t column = 0;
    for (const BenchFaultKind& k : kinds) column = std::max(column, indent + k.word.size() + 2);
    column = std::min(column, width / 2);
    std::string text;
    for (const BenchFaultKind& k : kinds) {
        std::string line = std::string(indent, ' ') + k.word;
        if (line.size() + 2 > column) line += ' ';  // the second blank before the first word
        for (const std::string& w : bench_split(k.description, ' ')) {
            if (line.size() >= column && line.size() + 1 + w.size() > width) {
                text += line + "\n";
                line.clear();
            }
            if (line.size() < column)
                line.resize(column, ' ');
            else
                line += ' ';
            line += w;
        }
        text += line + "\n";
    }
    return text;
}

namespace {

template <size_t N>
std::vector<BenchFaultForm> forms_of(const FaultSyntax (&table)[N]) {
    std::vector<BenchFaultForm> forms;
    for (const FaultSyntax& s : table) {
        BenchFaultForm f{s.name, {}, s.distinct, {}, s.distinct_cells};
        f.args.assign(s.args, s.args + arg_count(s));
        // A row with two or three variant words has a variant for each
        // choice of all of them.
        for (const char* v : s.variants) {
            if (!v) continue;
            if (!s.variants2[0]) f.variants.push_back(v);
            for (const char* w : s.variants2) {
                if (!w) continue;
                if (!s.variants3[0]) f.variants.push_back(std::string(v) + ":" + w);
                for (const char* x : s.variants3)
                    if (x) f.variants.push_back(std::string(v) + ":" + w + ":" + x);
            }
        }
        forms.push_back(f);
    }
    return forms;
}

}  // namespace

std::vector<BenchFaultForm> bench_fault_forms(BenchFaultGroup group) {
    return group == BENCH_CHIP_FAULTS ? forms_of(BANK_FAULTS) : forms_of(BOARD_FAULTS);
}

std::vector<std::pair<std::string, int>> bench_fault_registers() {
    std::vector<std::pair<std::string, int>> registers;
    for (const IdRegister& r : ID_REGISTERS) registers.emplace_back(r.name, r.bits);
    return registers;
}

uint64_t bench_fault_arg_largest(FaultArg arg) { return largest(arg); }
