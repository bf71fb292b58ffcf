// The search behind the diagnosis. Each layer puts first what the banks
// share (what every bank shows is one fault of the lines they share) and
// leaves each chip the remainder; among explanations of one layer the one
// with the fewest faults wins, and where two are equally small both are
// kept. A fault predicts the evidence exactly: a data-line fault the bytes
// the probe reads back, a bank-selection fault which banks' cells meet,
// which decode to an empty position and which absent positions answer.
#include "report/explain.h"

#include "card/card.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"

Explanation explanation;

enum {
    // Fewer wrong bytes than this in a bank's passes cannot come from a
    // line: a stuck data line or an address line gives thousands.
    LINE_FAULT_ERRORS = 64,
    UNEXPLAINED = 100
};

static const uint32_t PAGE_LINES = 0x1Fu << CHIP_FIRST_PAGE_LINE;

static int bank_fitted(int bank) { return chip_state[bank] != CHIP_EMPTY; }

static uint8_t installed_banks(void) {
    uint8_t banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_fitted(bank)) banks |= (uint8_t)(1u << bank);
    return banks;
}

static int bit_count(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) n++;
    return n;
}

static uint8_t set_bit(uint8_t v, int bit, int high) {
    uint8_t m = (uint8_t)(1u << bit);
    return high ? (uint8_t)(v | m) : (uint8_t)(v & ~m);
}

static uint8_t bridge_bits(uint8_t v, int a, int b, int wired_or) {
    int x = (v >> a) & 1, y = (v >> b) & 1;
    int level = wired_or ? (x | y) : (x & y);
    return set_bit(set_bit(v, a, level), b, level);
}

uint8_t line_fault_apply(const LineFault& f, uint8_t v) {
    switch (f.kind) {
        case LINES_STUCK:
            return (uint8_t)((v | f.high) & ~f.low);
        case LINES_BRIDGED:
            return bridge_bits(v, f.a, f.b, f.wired_or);
        case LINES_CONSTANT:
            return f.high;
        default:
            return v;
    }
}

// ---- The data lines ------------------------------------------------------

// The shared data-line faults tried: none, each line stuck either way, each
// pair of lines bridged either way.
enum { BUS_CANDIDATES = 1 + 16 + 56 };

static LineFault bus_candidate(int i) {
    LineFault f = {LINES_OK, 0, 0, 0, 0, 0};
    if (i == 0) return f;
    i--;
    if (i < 16) {
        f.kind = LINES_STUCK;
        if (i < 8)
            f.high = (uint8_t)(1u << i);
        else
            f.low = (uint8_t)(1u << (i - 8));
        return f;
    }
    i -= 16;
    f.kind = LINES_BRIDGED;
    f.wired_or = (uint8_t)(i & 1);
    i >>= 1;
    for (int a = 0; a < 8; a++)
        for (int b = a + 1; b < 8; b++)
            if (i-- == 0) {
                f.a = (uint8_t)a;
                f.b = (uint8_t)b;
                return f;
            }
    return f;
}

// Whether `chip` behind `bus` gives exactly the bytes the probe read: a
// byte crosses the shared lines on its way to the chip and back.
static int chip_fits(const LineFault& bus, const LineFault& chip, const uint8_t* reads) {
    for (int i = 0; i < DATA_PROBES; i++) {
        uint8_t stored = line_fault_apply(chip, line_fault_apply(bus, evidence_probe_byte(i)));
        if (line_fault_apply(bus, stored) != reads[i]) return 0;
    }
    return 1;
}

// The smallest fault of one chip's pins that, behind `bus`, explains what
// its probe read (none, one byte whatever is written, its own stuck pins);
// LINES_UNCLEAR when none does.
static LineFault chip_remainder(const LineFault& bus, const uint8_t* reads) {
    LineFault f = {LINES_OK, 0, 0, 0, 0, 0};
    if (chip_fits(bus, f, reads)) return f;
    uint8_t all_and = 0xFF, all_or = 0;
    for (int i = 0; i < DATA_PROBES; i++) {
        all_and &= reads[i];
        all_or |= reads[i];
    }
    if (all_and == all_or) {
        // One byte whatever is written: a chip that does not drive (0xFF
        // on the lines), holds them low, or holds them at another byte.
        static const uint8_t DRIVEN[3] = {0xFF, 0x00, 0};
        f.kind = LINES_CONSTANT;
        for (int k = 0; k < 3; k++) {
            f.high = k < 2 ? DRIVEN[k] : all_and;
            if (chip_fits(bus, f, reads)) return f;
        }
    }
    f.kind = LINES_STUCK;
    f.high = all_and;
    f.low = (uint8_t)~all_or;
    if (chip_fits(bus, f, reads)) {
        // Lines the shared fault holds already are not the chip's.
        LineFault own = f;
        own.high &= (uint8_t)~bus.high;
        own.low &= (uint8_t)~bus.low;
        if (bus.kind == LINES_STUCK && chip_fits(bus, own, reads)) return own;
        return f;
    }
    f = LineFault{LINES_UNCLEAR, 0, 0, 0, 0, 0};
    return f;
}

// An absent position read through faulty shared lines: nothing answering
// there reads as 0xFF through them.
static int absent_reads_empty(int bank) {
    return bank_evidence[bank].absent_byte == line_fault_apply(explanation.bus, 0xFF);
}

static int probed(int bank) {
    return bank_fitted(bank) && bank_evidence[bank].data_seen != DATA_NOT_PROBED;
}

// A bank whose wrong bytes are too few for a line: what its probe or walk
// saw is a bad cell at the place they use, not a line.
static int too_few_errors(int bank) {
    const BankEvidence& e = bank_evidence[bank];
    int32_t errors = 0;
    for (int p = 0; p < PASS_BOARD_CHECK; p++) errors += e.pass[p].count;
    if (!bank_faults[bank].valid || bank_faults[bank].board_check) return 0;
    return !bank_faults[bank].other_cells || (errors > 0 && errors < LINE_FAULT_ERRORS);
}

// Every byte read crossed the shared lines last, so a fault of theirs
// leaves each one as it is: a line stuck high reads 1 in every byte, two
// bridged lines read alike.
static int bus_left_its_mark(const LineFault& bus) {
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (probed(bank) && !too_few_errors(bank))
            for (int i = 0; i < DATA_PROBES; i++)
                if (line_fault_apply(bus, e.probe_reads[i]) != e.probe_reads[i]) return 0;
    }
    return 1;
}

static void explain_data_lines(void) {
    Explanation& x = explanation;
    int best_cost = -1, driving = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (probed(bank) && bank_evidence[bank].data_seen != DATA_CONSTANT && !too_few_errors(bank))
            driving++;
    for (int i = 0; i < BUS_CANDIDATES; i++) {
        LineFault bus = bus_candidate(i);
        if (!bus_left_its_mark(bus)) continue;
        LineFault chips[BANK_COUNT];
        int cost = bus.kind == LINES_OK ? 0 : 1;
        int explains_some = bus.kind == LINES_OK;
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            chips[bank] = LineFault{LINES_OK, 0, 0, 0, 0, 0};
            if (!probed(bank) || too_few_errors(bank)) continue;
            const uint8_t* reads = bank_evidence[bank].probe_reads;
            chips[bank] = chip_remainder(bus, reads);
            if (chips[bank].kind == LINES_UNCLEAR)
                cost += UNEXPLAINED;
            else if (chips[bank].kind != LINES_OK)
                cost++;
            // A shared fault must show somewhere: the chips it leaves
            // healthy read otherwise than healthy chips would.
            if (chips[bank].kind == LINES_OK && !chip_fits(LineFault{}, LineFault{}, reads))
                explains_some = 1;
        }
        // An absent position reads 0xFF through the shared lines, or the
        // probe's byte where a hidden chip holds it; anything else is one
        // more fault there.
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            const BankEvidence& e = bank_evidence[bank];
            if (e.absent_seen != ABSENT_EMPTY && e.absent_seen != ABSENT_CONSTANT) continue;
            if (e.absent_byte != line_fault_apply(bus, 0xFF)) cost++;
        }
        if (!explains_some) continue;
        if (best_cost >= 0 && cost >= best_cost) continue;
        best_cost = cost;
        x.bus = bus;
        for (int bank = 0; bank < BANK_COUNT; bank++) x.chip_data[bank] = chips[bank];
    }
    // A shared data-line fault makes only its own lines read wrong: other
    // bits a bank read wrong are that bank's own cells.
    uint8_t bus_lines = x.bus.kind == LINES_STUCK     ? (uint8_t)(x.bus.high | x.bus.low)
                        : x.bus.kind == LINES_BRIDGED ? (uint8_t)((1u << x.bus.a) | (1u << x.bus.b))
                                                      : 0xFF;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_faults[bank].valid || x.chip_data[bank].kind != LINES_OK) continue;
        uint8_t wrong = 0;
        for (int p = 0; p < PASS_BOARD_CHECK; p++) wrong |= bank_evidence[bank].pass[p].or_xor;
        x.beyond_bus[bank] = (uint8_t)(wrong & ~bus_lines);
    }
    x.driving = (uint8_t)driving;
}

// ---- The address lines ---------------------------------------------------

static void explain_address_lines(void) {
    Explanation& x = explanation;
    // Through bad shared data lines every walk byte reads wrong: what
    // looks like an alias there is the data lines.
    if (x.bus.kind != LINES_OK) return;
    uint32_t shared = 0xFFFFFFFFu;
    int banks = 0;
    for (int pass = 0; pass < 2 && banks < 2; pass++) {
        // Banks whose own data lines are good read the walk right; when
        // fewer than two are, every bank that drives the bus counts.
        shared = 0xFFFFFFFFu;
        banks = 0;
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            if (!probed(bank) || bank_evidence[bank].data_seen == DATA_CONSTANT) continue;
            if (pass == 0 && x.chip_data[bank].kind != LINES_OK) continue;
            if (too_few_errors(bank) && bank_faults[bank].valid) continue;
            shared &= bank_evidence[bank].alias_lines;
            banks++;
        }
    }
    x.shared_lines = banks >= 2 ? shared : 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        x.chip_lines[bank] = 0;
        // A chip whose own data lines are bad reads every walk byte wrong:
        // what looks like an alias there is its data lines.
        if (!probed(bank) || too_few_errors(bank) || x.chip_data[bank].kind != LINES_OK) continue;
        // A bank that passed its own tests and failed only the card-wide
        // check met another bank's bytes: its chip's lines are good.
        if (bank_faults[bank].valid && bank_faults[bank].board_check) continue;
        x.chip_lines[bank] = bank_evidence[bank].alias_lines & ~x.shared_lines;
        if (x.choices) x.chip_lines[bank] &= ~x.choice[0].alias[bank];
    }
}

// ---- The bank selection --------------------------------------------------

// The banks whose cells another bank's cycles reached, by what the
// card-wide check and the evidence walk read; the absent positions whose
// byte held in a fitted bank; the banks that read as if nothing drove.
struct SelectSeen {
    uint8_t group[BANK_COUNT];  // bit n: bank n met this one, through any chain
    uint8_t lands;
    uint8_t floats;
    uint8_t fitted;
    uint32_t page_alias[BANK_COUNT];  // page lines aliased inside each bank, less shared ones
    uint8_t disturbed;                // banks that met another, floated or alias page lines
    uint8_t alone;                    // banks that read another bank's signature alone
};

static void close_groups(uint8_t group[BANK_COUNT]) {
    for (int grew = 1; grew;) {
        grew = 0;
        for (int a = 0; a < BANK_COUNT; a++)
            for (int b = 0; b < BANK_COUNT; b++)
                if (((group[a] >> b) & 1) && (group[b] | group[a]) != group[b]) {
                    group[b] |= group[a];
                    grew = 1;
                }
    }
}

static void select_seen(SelectSeen* s) {
    s->lands = s->floats = s->alone = 0;
    s->fitted = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        s->group[bank] = (uint8_t)(1u << bank);
        if (bank_fitted(bank)) s->fitted |= (uint8_t)(1u << bank);
        if (e.hidden) s->fitted |= (uint8_t)(1u << bank);
        if (e.absent_seen == ABSENT_LANDS) s->lands |= (uint8_t)(1u << bank);
        if (e.absent_seen == ABSENT_CONSTANT && absent_reads_empty(bank))
            s->lands &= (uint8_t) ~(1u << bank);
        if (probed(bank) && e.data_seen == DATA_CONSTANT &&
            e.data_high == line_fault_apply(explanation.bus, 0xFF))
            s->floats |= (uint8_t)(1u << bank);
    }
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        // Through bad shared data lines, or from a bad cell, a byte that
        // reads like another bank's signature is no meeting.
        if (!bank_fitted(bank) || explanation.chip_data[bank].kind != LINES_OK ||
            explanation.bus.kind != LINES_OK || too_few_errors(bank))
            continue;
        uint8_t met = bank_evidence[bank].alone_banks | bank_evidence[bank].walk_banks;
        if (met & s->fitted) s->alone |= (uint8_t)(1u << bank);
        if (bank_faults[bank].valid) met |= bank_faults[bank].seen_banks;
        met &= s->fitted;
        s->group[bank] |= met;
        for (int other = 0; other < BANK_COUNT; other++)
            if ((met >> other) & 1) s->group[other] |= (uint8_t)(1u << bank);
    }
    close_groups(s->group);
    // Page lines every bank that drives shows belong to the page register's
    // within-bank bits, not to the bank selection.
    uint32_t shared = 0xFFFFFFFFu;
    int banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        // Through bad shared data lines the walk's aliases are the data lines.
        s->page_alias[bank] =
            explanation.bus.kind == LINES_OK ? bank_evidence[bank].alias_lines & PAGE_LINES : 0;
        if (!probed(bank) || bank_evidence[bank].data_seen == DATA_CONSTANT) continue;
        shared &= s->page_alias[bank];
        banks++;
    }
    if (banks < 2) shared = 0;
    s->disturbed = s->floats;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_fitted(bank) && bank_faults[bank].valid) s->disturbed |= (uint8_t)(1u << bank);
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        s->page_alias[bank] &= ~shared;
        if (s->group[bank] != (1u << bank) || s->page_alias[bank])
            s->disturbed |= (uint8_t)(1u << bank);
    }
}

static uint8_t decode_page(const SelectChoice& c, uint8_t page) {
    for (int i = 0; i < c.faults; i++) {
        const SelectFault& f = c.fault[i];
        if (f.kind == SELECT_PAGE_BIT) page = set_bit(page, f.a, f.high);
        if (f.kind == SELECT_PAGE_BRIDGE) page = bridge_bits(page, f.a, f.b, f.high);
    }
    return page;
}

static uint8_t enabled_chips(const SelectChoice& c, uint8_t decoded, uint8_t fitted) {
    uint8_t ce = (uint8_t)(1u << (decoded >> PAGE_REG_FIRST_BANK_BIT));
    for (int i = 0; i < c.faults; i++)
        if (c.fault[i].kind == SELECT_CE_ACTIVE) ce |= (uint8_t)(1u << c.fault[i].a);
    for (int grew = 1; grew;) {
        grew = 0;
        for (int i = 0; i < c.faults; i++) {
            const SelectFault& f = c.fault[i];
            uint8_t pair = (uint8_t)((1u << f.a) | (1u << f.b));
            if (f.kind == SELECT_CE_SHORT && (ce & pair) && (ce & pair) != pair) {
                ce |= pair;
                grew = 1;
            }
        }
    }
    return ce & fitted;
}

// Whether choice `c` predicts exactly what was seen; fills in the banks it
// floats and touches. With `effects_only`, only whether what it does stays
// within what was seen: a fault that touches a bank nothing disturbed
// cannot be part of any explanation.
static int select_predicts(SelectChoice* c, const SelectSeen& seen, int effects_only) {
    uint8_t group[BANK_COUNT];
    uint8_t chips[BANK_COUNT][BOARD_WALK_PAGES], within[BANK_COUNT][BOARD_WALK_PAGES];
    uint8_t lands = 0;
    c->floats = c->touched = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        group[bank] = (uint8_t)(1u << bank);
        uint8_t reached = 0;
        for (int k = 0; k < BOARD_WALK_PAGES; k++) {
            uint8_t decoded = decode_page(*c, (uint8_t)(bank * BANK_PAGES + BOARD_WALK[k]));
            chips[bank][k] = enabled_chips(*c, decoded, seen.fitted);
            within[bank][k] = (uint8_t)(decoded % BANK_PAGES);
            reached |= chips[bank][k];
            if (chips[bank][k] != (1u << bank) || within[bank][k] != BOARD_WALK[k])
                c->touched |= (uint8_t)(1u << bank);
        }
        if (!bank_fitted(bank)) {
            if (bank_evidence[bank].absent_seen != ABSENT_NOT_PROBED &&
                (chips[bank][0] & installed_banks() & ~(1u << bank)))
                lands |= (uint8_t)(1u << bank);
            continue;
        }
        if (!reached) c->floats |= (uint8_t)(1u << bank);
        c->alias[bank] = 0;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            for (int j = k + 1; j < BOARD_WALK_PAGES; j++)
                if ((chips[bank][k] & chips[bank][j]) && within[bank][k] == within[bank][j])
                    c->alias[bank] |= (uint32_t)(BOARD_WALK[k] ^ BOARD_WALK[j])
                                      << CHIP_FIRST_PAGE_LINE;
    }
    // A bank whose chip another bank's cycles reach is touched as well.
    for (int bank = 0; bank < BANK_COUNT; bank++)
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            if (bank_fitted(bank)) c->touched |= (uint8_t)(chips[bank][k] & ~(1u << bank));
    c->touched &= seen.fitted & (uint8_t)~c->floats;
    if (effects_only)
        return !(lands & ~seen.lands) && !(c->floats & ~seen.floats) &&
               !(c->touched & ~seen.disturbed);
    if (lands != seen.lands || (c->floats & ~seen.floats)) return 0;
    if (c->touched & ~seen.disturbed) return 0;
    // The banks whose cycles reach each chip's page: two that reach one
    // cell meet.
    uint8_t reach[BANK_COUNT][BANK_PAGES] = {};
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_fitted(bank)) continue;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            for (uint8_t m = chips[bank][k]; m; m &= (uint8_t)(m - 1))
                reach[__builtin_ctz(m)][within[bank][k]] |= (uint8_t)(1u << bank);
    }
    // A bank reads another's signature alone where every chip its cycle
    // reaches is reached by another bank's too.
    uint8_t alone = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_fitted(bank)) continue;
        uint8_t me = (uint8_t)(1u << bank);
        for (int k = 0; k < BOARD_WALK_PAGES; k++) {
            int shared_by_all = chips[bank][k] != 0;
            for (uint8_t m = chips[bank][k]; m; m &= (uint8_t)(m - 1)) {
                uint8_t r = reach[__builtin_ctz(m)][within[bank][k]];
                group[bank] |= r;
                if (!(r & ~me)) shared_by_all = 0;
            }
            if (shared_by_all) alone |= me;
        }
    }
    // A bank read alone that it does not make so has a chip that does not
    // drive, hidden behind another: one more fault each.
    c->hidden_floats = (uint8_t)(seen.alone & ~alone);
    close_groups(group);
    // A bank its own tests failed is not read by the card-wide check: only
    // some of its meetings can show, so it is held to those.
    uint8_t unseen = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_faults[bank].valid && !bank_faults[bank].board_check)
            unseen |= (uint8_t)(1u << bank);
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_fitted(bank) || ((c->floats >> bank) & 1)) continue;
        if ((seen.group[bank] & ~group[bank]) != 0) return 0;
        if (!((unseen >> bank) & 1) && ((group[bank] ^ seen.group[bank]) & ~unseen)) return 0;
    }
    // Two of a bank's own pages that are one cell fail its own tests.
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_fitted(bank) || !c->alias[bank]) continue;
        int32_t errors = 0;
        for (int p = 0; p < PASS_BOARD_CHECK; p++) errors += bank_evidence[bank].pass[p].count;
        if (!errors) return 0;
    }
    // An alias it predicts inside a bank must show, unless another bank's
    // byte covers the cell.
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_fitted(bank)) continue;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            for (int j = k + 1; j < BOARD_WALK_PAGES; j++) {
                uint8_t m = (uint8_t)(chips[bank][k] & chips[bank][j]);
                if (!m || within[bank][k] != within[bank][j]) continue;
                if (reach[__builtin_ctz(m)][within[bank][k]] != (1u << bank)) continue;
                uint32_t line = (uint32_t)(BOARD_WALK[k] ^ BOARD_WALK[j]) << CHIP_FIRST_PAGE_LINE;
                if (!(bank_evidence[bank].alias_lines & line)) return 0;
            }
    }
    return 1;
}

// The catalogue of single bank-selection faults, in the order they are
// named when several explain the same: chip enables first (a trace is
// likelier than the register), then the bank bits, then bridges.
enum { SELECT_CATALOGUE = BANK_COUNT + 28 + 6 + 36 };

// Whether the byte written under an absent bank's page held in `bank`.
static int absent_lands_in(int bank) {
    for (int other = 0; other < BANK_COUNT; other++)
        if (bank_evidence[other].absent_seen == ABSENT_LANDS &&
            bank_evidence[other].absent_lands == bank)
            return 1;
    return 0;
}

// A chip whose CE is always active takes every write: it reads another
// bank's signature by itself. Only such a bank's CE is a candidate.
static int reads_others_alone(int bank) {
    return bank_fitted(bank) && (bank_evidence[bank].alone_banks ||
                                 bank_evidence[bank].walk_banks || absent_lands_in(bank));
}

static int select_candidate(int i, SelectFault* f) {
    *f = SelectFault{0, 0, 0, 0};
    if (i < BANK_COUNT) {
        *f = SelectFault{SELECT_CE_ACTIVE, (uint8_t)i, 0, 0};
        return reads_others_alone(i);
    }
    i -= BANK_COUNT;
    for (int a = 0; a < BANK_COUNT; a++)
        for (int b = a + 1; b < BANK_COUNT; b++)
            if (i-- == 0) {
                *f = SelectFault{SELECT_CE_SHORT, (uint8_t)a, (uint8_t)b, 0};
                // An absent bank's CE shorted to a fitted one lands its byte there.
                return (bank_fitted(a) || absent_lands_in(b)) &&
                       (bank_fitted(b) || absent_lands_in(a));
            }
    if (i < 6) {
        *f = SelectFault{SELECT_PAGE_BIT, (uint8_t)(PAGE_REG_FIRST_BANK_BIT + i / 2), 0,
                         (uint8_t)(i & 1)};
        return 1;
    }
    i -= 6;
    int wired_or = i & 1;
    i >>= 1;
    for (int b = PAGE_REG_FIRST_BANK_BIT; b < 8; b++)
        for (int a = 0; a < b; a++)
            if (i-- == 0) {
                *f = SelectFault{SELECT_PAGE_BRIDGE, (uint8_t)a, (uint8_t)b, (uint8_t)wired_or};
                return 1;
            }
    return 0;
}

static void keep_choice(const SelectChoice& c) {
    Explanation& x = explanation;
    if (x.choices < SELECT_MAX_CHOICES) x.choice[x.choices++] = c;
}

// Floats the choice leaves to chips of their own: each is one more fault.
// Page lines aliased inside a bank that it does not explain are a chip's
// address line each.
static int choice_cost(const SelectChoice& c, const SelectSeen& seen) {
    int cost =
        c.faults + bit_count((uint8_t)(seen.floats & ~c.floats)) + bit_count(c.hidden_floats);
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_fitted(bank) && (seen.page_alias[bank] & ~c.alias[bank])) cost++;
    return cost;
}

static void explain_selection(void) {
    Explanation& x = explanation;
    SelectSeen seen;
    select_seen(&seen);
    x.choices = 0;
    int anything_met = seen.lands != 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (seen.group[bank] != (1u << bank)) anything_met = 1;
    if (!anything_met && !seen.floats) return;
    SelectChoice none = {0, {}, 0, 0, 0, {}};
    int best = select_predicts(&none, seen, 0) ? choice_cost(none, seen) : UNEXPLAINED;
    // The catalogue's faults that could take part: pairs are made of these.
    SelectFault fault[SELECT_CATALOGUE];
    uint8_t plausible[SELECT_CATALOGUE];
    for (int i = 0; i < SELECT_CATALOGUE; i++) {
        SelectChoice c = {1, {}, 0, 0, 0, {}};
        plausible[i] = (uint8_t)(select_candidate(i, &c.fault[0]) && select_predicts(&c, seen, 1));
        fault[i] = c.fault[0];
    }
    // A set of `size` faults costs at least `size`: it can only do better
    // than a cost above that.
    for (int size = 1; size <= SELECT_MAX_FAULTS && best > size; size++) {
        int found_cost = best;
        SelectChoice kept[SELECT_MAX_CHOICES];
        int kept_count = 0;
        for (int i = 0; i < SELECT_CATALOGUE; i++)
            for (int j = size == 1 ? i : i + 1; j < (size == 1 ? i + 1 : SELECT_CATALOGUE); j++) {
                if (!plausible[i] || !plausible[j]) continue;
                // Pairs are made of chip enables and bank bits: a bridge
                // with another fault is left to a later search.
                if (size == 2 &&
                    (fault[i].kind == SELECT_PAGE_BRIDGE || fault[j].kind == SELECT_PAGE_BRIDGE))
                    continue;
                SelectChoice c = {(uint8_t)size, {fault[i], fault[j]}, 0, 0, 0, {}};
                if (!select_predicts(&c, seen, 0)) continue;
                int cost = choice_cost(c, seen);
                if (cost > found_cost) continue;
                if (cost < found_cost) kept_count = 0;
                found_cost = cost;
                if (kept_count < SELECT_MAX_CHOICES) kept[kept_count++] = c;
            }
        if (kept_count && found_cost < best) {
            best = found_cost;
            for (int k = 0; k < kept_count; k++) keep_choice(kept[k]);
            break;
        }
    }
}

// ---- Windows ---------------------------------------------------------------

// A bank whose passes went wrong while its probes, made after the last
// run, found its lines good: what was wrong came and went.
static void explain_windows(void) {
    Explanation& x = explanation;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (!bank_faults[bank].valid || !probed(bank)) continue;
        if ((x.few_errors >> bank) & 1) continue;
        // A bank the card-wide check failed while no fault of the card
        // explains it, whose check bytes read one byte whatever was written,
        // did not drive (or held the bus) while the check ran.
        if (bank_faults[bank].board_check) {
            const PassEvidence& w = e.pass[PASS_BOARD_CHECK];
            int one_byte =
                w.count && w.and_read == w.or_read && (w.and_read == 0x00 || w.and_read == 0xFF);
            if (x.choices || !one_byte) continue;
        }
        int lines_good = e.data_seen == DATA_RIGHT && !x.chip_lines[bank] &&
                         x.bus.kind == LINES_OK && !x.shared_lines;
        if (lines_good) x.intermittent |= (uint8_t)(1u << bank);
    }
}

void explain_evidence(void) {
    explanation = Explanation{};
    Explanation& x = explanation;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (e.hidden) x.hidden |= (uint8_t)(1u << bank);
        if (bank_faults[bank].valid && too_few_errors(bank)) x.few_errors |= (uint8_t)(1u << bank);
    }
    x.dip_wrong = card_dip_disagreement();
    explain_data_lines();
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (e.absent_seen == ABSENT_LANDS ||
            (e.absent_seen == ABSENT_CONSTANT && !absent_reads_empty(bank)))
            x.absent_answers |= (uint8_t)(1u << bank);
    }
    explain_selection();
    explain_address_lines();
    explain_windows();
}
