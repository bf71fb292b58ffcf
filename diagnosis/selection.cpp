// The bank selection: which banks' cells another bank's cycles reached,
// which banks decode to an empty position and which absent positions'
// bytes landed in a fitted bank, predicted by each fault of the catalogue
// and by pairs of them, against what the card-wide check, the evidence
// walk and the probes of the absent positions saw.
#include "diagnosis/selection.h"

#include "diagnosis/absent_positions.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

enum { UNEXPLAINED = 100 };

static const uint32_t PAGE_LINES = 0x1Fu << CHIP_FIRST_PAGE_LINE;

// The banks whose cells another bank's cycles reached, by what the
// card-wide check and the evidence walk read; the absent positions whose
// byte held in a fitted bank; the banks that read as if nothing drove.
struct SelectSeen {
    uint8_t group[BANK_COUNT];  // bit n: bank n met this one, through any chain
    uint8_t lands;
    uint8_t took_absent;  // fitted banks an absent position's byte may have held in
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

static void select_seen(SelectSeen* s, const DataLineFindings& data, uint8_t check_lines,
                        uint8_t cells) {
    s->lands = s->floats = s->alone = s->took_absent = 0;
    s->fitted = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        s->group[bank] = (uint8_t)(1u << bank);
        if (diagnosis_fitted(bank)) s->fitted |= (uint8_t)(1u << bank);
        if (e.hidden) s->fitted |= (uint8_t)(1u << bank);
        if (e.absent_seen == ABSENT_LANDS) {
            s->lands |= (uint8_t)(1u << bank);
            s->took_absent |= (uint8_t)(1u << e.absent_lands);
        }
        uint8_t through_pins = absent_through_pins(bank, data);
        if (through_pins) {
            s->lands |= (uint8_t)(1u << bank);
            s->took_absent |= through_pins;
        }
        if (diagnosis_probed(bank) && e.data_seen == DATA_CONSTANT &&
            e.data_high == line_fault_apply(data.bus, 0xFF))
            s->floats |= (uint8_t)(1u << bank);
    }
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        // Through bad shared data lines, or from a bad cell, a byte that
        // reads like another bank's signature is no meeting.
        if (!diagnosis_fitted(bank) || data.chip[bank].kind != LINES_OK ||
            data.bus.kind != LINES_OK || (((cells | check_lines) >> bank) & 1))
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
            data.bus.kind == LINES_OK ? bank_evidence[bank].walk_lines & PAGE_LINES : 0;
        if (!diagnosis_probed(bank) || bank_evidence[bank].data_seen == DATA_CONSTANT) continue;
        shared &= s->page_alias[bank];
        banks++;
    }
    if (banks < 2) shared = 0;
    s->disturbed = s->floats;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (diagnosis_fitted(bank) && bank_faults[bank].valid)
            s->disturbed |= (uint8_t)(1u << bank);
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        s->page_alias[bank] &= ~shared;
        if (s->group[bank] != (1u << bank) || s->page_alias[bank])
            s->disturbed |= (uint8_t)(1u << bank);
    }
}

uint8_t select_decode_page(const SelectChoice& c, uint8_t page) {
    for (int i = 0; i < c.faults; i++) {
        const SelectFault& f = c.fault[i];
        if (f.kind == SELECT_PAGE_BIT) page = line_set(page, f.a, f.high);
        if (f.kind == SELECT_PAGE_BRIDGE) page = line_bridge(page, f.a, f.b, f.high);
    }
    return page;
}

uint8_t select_enabled_chips(const SelectChoice& c, uint8_t decoded, uint8_t fitted) {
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
            uint8_t decoded = select_decode_page(*c, (uint8_t)(bank * BANK_PAGES + BOARD_WALK[k]));
            chips[bank][k] = select_enabled_chips(*c, decoded, seen.fitted);
            within[bank][k] = (uint8_t)(decoded % BANK_PAGES);
            reached |= chips[bank][k];
            if (chips[bank][k] != (1u << bank) || within[bank][k] != BOARD_WALK[k])
                c->touched |= (uint8_t)(1u << bank);
        }
        if (!diagnosis_fitted(bank)) {
            if (bank_evidence[bank].absent_seen != ABSENT_NOT_PROBED &&
                (chips[bank][0] & diagnosis_installed() & ~(1u << bank)))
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
            if (diagnosis_fitted(bank)) c->touched |= (uint8_t)(chips[bank][k] & ~(1u << bank));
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
        if (!diagnosis_fitted(bank)) continue;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            for (uint8_t m = chips[bank][k]; m; m &= (uint8_t)(m - 1))
                reach[__builtin_ctz(m)][within[bank][k]] |= (uint8_t)(1u << bank);
    }
    // A bank reads another's signature alone where every chip its cycle
    // reaches is reached by another bank's too.
    uint8_t alone = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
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
        if (!diagnosis_fitted(bank) || ((c->floats >> bank) & 1)) continue;
        if ((seen.group[bank] & ~group[bank]) != 0) return 0;
        if (!((unseen >> bank) & 1) && ((group[bank] ^ seen.group[bank]) & ~unseen)) return 0;
    }
    // Two of a bank's own pages that are one cell fail its own tests.
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank) || !c->alias[bank]) continue;
        int32_t errors = 0;
        for (int p = 0; p < PASS_BOARD_CHECK; p++) errors += bank_evidence[bank].pass[p].count;
        if (!errors) return 0;
    }
    // An alias it predicts inside a bank must show, unless another bank's
    // byte covers the cell.
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
        for (int k = 0; k < BOARD_WALK_PAGES; k++)
            for (int j = k + 1; j < BOARD_WALK_PAGES; j++) {
                uint8_t m = (uint8_t)(chips[bank][k] & chips[bank][j]);
                if (!m || within[bank][k] != within[bank][j]) continue;
                if (reach[__builtin_ctz(m)][within[bank][k]] != (1u << bank)) continue;
                uint32_t line = (uint32_t)(BOARD_WALK[k] ^ BOARD_WALK[j]) << CHIP_FIRST_PAGE_LINE;
                if (!(bank_evidence[bank].walk_lines & line)) return 0;
            }
    }
    return 1;
}

// Whether the byte written under an absent bank's page held in `bank`.
static int absent_lands_in(const SelectSeen& seen, int bank) {
    return (seen.took_absent >> bank) & 1;
}

// A chip whose CE is always active takes every write: it reads another
// bank's signature by itself. Only such a bank's CE is a candidate.
static int reads_others_alone(const SelectSeen& seen, int bank) {
    return diagnosis_fitted(bank) &&
           (bank_evidence[bank].alone_banks || bank_evidence[bank].walk_banks ||
            absent_lands_in(seen, bank));
}

// Whether a fault of the catalogue can be there at all: a chip enable
// always active only where that bank read others alone, a short only
// between positions that are fitted or took an absent bank's byte.
static int select_plausible(const SelectFault& f, const SelectSeen& seen) {
    switch (f.kind) {
        case SELECT_CE_ACTIVE:
            return reads_others_alone(seen, f.a);
        case SELECT_CE_SHORT:
            // An absent bank's CE shorted to a fitted one lands its byte there.
            return (diagnosis_fitted(f.a) || absent_lands_in(seen, f.b)) &&
                   (diagnosis_fitted(f.b) || absent_lands_in(seen, f.a));
        default:
            return 1;
    }
}

// Whether the choice sends `bank`'s data-line probe to one other chip alone,
// whose own probe read the same bytes: the pins that probe found bad are
// that chip's, one fault and not two.
static int probe_read_elsewhere(const SelectChoice& c, const SelectSeen& seen, int bank) {
    uint8_t page = (uint8_t)(bank * BANK_PAGES + DATA_PROBE_PAGE);
    uint8_t chips = select_enabled_chips(c, select_decode_page(c, page), seen.fitted);
    if (!chips || (chips & (chips - 1)) || (chips >> bank) & 1) return 0;
    int other = __builtin_ctz(chips);
    if (!diagnosis_probed(other)) return 0;
    for (int i = 0; i < DATA_PROBES; i++)
        if (bank_evidence[bank].probe_reads[i] != bank_evidence[other].probe_reads[i]) return 0;
    return 1;
}

// Floats the choice leaves to chips of their own: each is one more fault.
// Page lines aliased inside a bank that it does not explain are a chip's
// address line each. A bank whose bad pins the choice makes another
// chip's is one fault fewer.
static int choice_cost(const SelectChoice& c, const SelectSeen& seen,
                       const DataLineFindings& data) {
    // A bank seen not driving whose own tests went wrong in exactly the
    // pages the choice sends to no chip, though others of its pages reach
    // one (a bank bit bridged with a page bit), is explained as well.
    uint8_t pages_float = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
        uint32_t wrong = diagnosis_wrong_pages(bank), empty = 0;
        for (int page = 0; page < BANK_PAGES && wrong; page++) {
            uint8_t decoded = select_decode_page(c, (uint8_t)(bank * BANK_PAGES + page));
            if (!select_enabled_chips(c, decoded, seen.fitted)) empty |= 1u << page;
        }
        if (wrong && wrong == empty) pages_float |= (uint8_t)(1u << bank);
    }
    int cost = c.faults + diagnosis_bit_count((uint8_t)(seen.floats & ~(c.floats | pages_float))) +
               diagnosis_bit_count(c.hidden_floats);
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
        if (seen.page_alias[bank] & ~c.alias[bank]) cost++;
        if (data.chip[bank].kind != LINES_OK && diagnosis_probed(bank) &&
            probe_read_elsewhere(c, seen, bank))
            cost--;
    }
    return cost;
}

// Whether the walk and the probes after the test saw any of what a
// bank-selection fault does: a bank reading another's signature, a page
// line aliased, an absent position's byte in a fitted bank, a bank that
// does not drive.
static int seen_after_the_test(const SelectSeen& seen) {
    if (seen.lands || seen.floats) return 1;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_evidence[bank].walk_banks || (bank_evidence[bank].walk_lines & PAGE_LINES))
            return 1;
    return 0;
}

// The first run whose card-wide check went wrong.
static uint8_t first_check_run(void) {
    uint8_t run = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        uint8_t r = bank_evidence[bank].pass[PASS_BOARD_CHECK].run;
        if (r && (!run || r < run)) run = r;
    }
    return run;
}

// How far a choice's aliases inside the banks are from the page lines the
// walk after the test saw aliased in each: of choices of one size, the
// nearest are kept (in catalogue order where they are as near), so that a
// bridge of a bank bit is named with the within-bank bit the walk shows.
static int alias_misfit(const SelectChoice& c) {
    int misfit = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (diagnosis_fitted(bank))
            misfit +=
                diagnosis_bit_count(c.alias[bank] ^ (bank_evidence[bank].walk_lines & PAGE_LINES));
    return misfit;
}

int select_page_register_only(const SelectChoice& c) {
    for (int i = 0; i < c.faults; i++)
        if (c.fault[i].kind != SELECT_PAGE_BIT && c.fault[i].kind != SELECT_PAGE_BRIDGE) return 0;
    return 1;
}

uint32_t select_wrong_pages(const SelectChoice& c, int bank, uint8_t fitted) {
    uint8_t chips[BANK_PAGES], within[BANK_PAGES];
    uint32_t predicted = 0;
    for (int page = 0; page < BANK_PAGES; page++) {
        uint8_t decoded = select_decode_page(c, (uint8_t)(bank * BANK_PAGES + page));
        chips[page] = select_enabled_chips(c, decoded, fitted);
        within[page] = (uint8_t)(decoded % BANK_PAGES);
        if (!chips[page]) predicted |= 1u << page;
        for (uint8_t m = chips[page]; m; m &= (uint8_t)(m - 1)) {
            int chip = __builtin_ctz(m);
            if (chip != bank && diagnosis_fitted(chip) &&
                ((diagnosis_wrong_pages(chip) >> within[page]) & 1))
                predicted |= 1u << page;
        }
    }
    for (int page = 0; page < BANK_PAGES; page++)
        for (int later = page + 1; later < BANK_PAGES; later++)
            if ((chips[page] & chips[later]) && within[page] == within[later])
                predicted |= 1u << page;
    return predicted;
}

// Where the walk cannot choose between page-register faults, the bank
// tests can: how far the pages a choice makes them read wrong are from the
// pages they found wrong (a bank bit bridged with page bit 2 fails the
// pages with bit 2 set, or clear, not every page).
static int page_misfit(const SelectChoice& c, uint8_t fitted) {
    int misfit = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
        uint32_t wrong = diagnosis_wrong_pages(bank);
        if (wrong) misfit += diagnosis_bit_count(wrong ^ select_wrong_pages(c, bank, fitted));
    }
    return misfit;
}

// Whether choice `a` fits what was seen worse than `b`: of page-register
// faults by the bank tests' wrong pages first (they read every page, the
// walk a few, and another bank's byte can cover an alias the walk would
// show), then by the walk's aliases.
static int fits_worse(const SelectChoice& a, const SelectChoice& b, uint8_t fitted) {
    if (select_page_register_only(a) && select_page_register_only(b)) {
        int pages_a = page_misfit(a, fitted), pages_b = page_misfit(b, fitted);
        if (pages_a != pages_b) return pages_a > pages_b;
    }
    return alias_misfit(a) > alias_misfit(b);
}

// The card-wide check as choice `c` makes it read: the signatures written
// in ascending and then descending order to the chips each page enables,
// read back where every chip enabled drives (a 0 wins), nothing driving
// reading 0xFF. Whether each bank of `compared` reads its first wrong byte
// where, and as, the check did, and wrong bytes in the same pages with the
// same AND and OR (a bank whose cells the check leaves to the bank tests'
// bytes is not compared): 1 where every one does, else 0. The
// chips seen not driving that the choice leaves to faults of their own do
// not drive.
static int check_bytes_fit(const SelectChoice& c, const SelectSeen& seen, uint8_t compared) {
    uint8_t fitted = seen.fitted;
    uint8_t silent = (uint8_t)(c.hidden_floats | (seen.floats & ~c.floats));
    uint8_t cell[BANK_COUNT][BANK_PAGES];
    uint32_t written[BANK_COUNT] = {};
    uint8_t decided = 0;  // banks whose first wrong byte is known
    uint8_t first_page[BANK_COUNT], first_read[BANK_COUNT];
    uint32_t pages[BANK_COUNT] = {};
    uint8_t and_read[BANK_COUNT], or_read[BANK_COUNT] = {};
    for (int descending = 0; descending < 2; descending++) {
        for (int i = 0; i < BANK_COUNT; i++) {
            int bank = descending ? BANK_COUNT - 1 - i : i;
            if (!diagnosis_fitted(bank)) continue;
            for (int j = 0; j < BOARD_WALK_PAGES; j++) {
                int slot = descending ? BOARD_WALK_PAGES - 1 - j : j;
                uint8_t decoded =
                    select_decode_page(c, (uint8_t)(bank * BANK_PAGES + BOARD_WALK[slot]));
                uint8_t within = (uint8_t)(decoded % BANK_PAGES);
                for (uint8_t m = select_enabled_chips(c, decoded, fitted); m;
                     m &= (uint8_t)(m - 1)) {
                    cell[__builtin_ctz(m)][within] = BOARD_SIGNATURES[bank][slot];
                    written[__builtin_ctz(m)] |= 1u << within;
                }
            }
        }
        for (int i = 0; i < BANK_COUNT; i++) {
            int bank = descending ? BANK_COUNT - 1 - i : i;
            if (!((compared >> bank) & 1)) continue;
            for (int j = 0; j < BOARD_WALK_PAGES; j++) {
                int slot = descending ? BOARD_WALK_PAGES - 1 - j : j;
                uint8_t decoded =
                    select_decode_page(c, (uint8_t)(bank * BANK_PAGES + BOARD_WALK[slot]));
                uint8_t within = (uint8_t)(decoded % BANK_PAGES);
                uint8_t got = 0xFF;
                uint8_t drivers = (uint8_t)(select_enabled_chips(c, decoded, fitted) & ~silent);
                for (uint8_t m = drivers; m; m &= (uint8_t)(m - 1)) {
                    int chip = __builtin_ctz(m);
                    if (!((written[chip] >> within) & 1)) compared &= (uint8_t) ~(1u << bank);
                    got &= cell[chip][within];
                }
                if (!((compared >> bank) & 1)) break;
                if (got == BOARD_SIGNATURES[bank][slot]) continue;
                if (!((decided >> bank) & 1)) {
                    decided |= (uint8_t)(1u << bank);
                    first_page[bank] = BOARD_WALK[slot];
                    first_read[bank] = and_read[bank] = got;
                }
                pages[bank] |= 1u << BOARD_WALK[slot];
                and_read[bank] &= got;
                or_read[bank] |= got;
            }
        }
    }
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!((compared >> bank) & 1)) continue;
        const PassEvidence& p = bank_evidence[bank].pass[PASS_BOARD_CHECK];
        int seen_wrong = p.pages != 0;
        if (seen_wrong != ((decided >> bank) & 1)) return 0;
        if (seen_wrong &&
            (p.first_page != first_page[bank] || p.first_read != first_read[bank] ||
             p.pages != pages[bank] || p.and_read != and_read[bank] || p.or_read != or_read[bank]))
            return 0;
    }
    return 1;
}

static void keep_by_fit(SelectChoice kept[SELECT_MAX_CHOICES], int* count, const SelectChoice& c,
                        uint8_t fitted) {
    int at = *count;
    while (at > 0 && fits_worse(kept[at - 1], c, fitted)) at--;
    if (at >= SELECT_MAX_CHOICES) return;
    int last = *count < SELECT_MAX_CHOICES ? *count : SELECT_MAX_CHOICES - 1;
    for (int k = last; k > at; k--) kept[k] = kept[k - 1];
    kept[at] = c;
    if (*count < SELECT_MAX_CHOICES) (*count)++;
}

// What the search over sets of one size needs: the catalogue, which of
// its faults could take part, what was seen, and the banks whose check
// bytes a set must read alike.
struct SelectSearch {
    const SelectFault* fault;
    const uint8_t* plausible;
    const SelectSeen* seen;
    const DataLineFindings* data;
    uint8_t compared;
};

// The sets of `size` faults that predict what was seen at the lowest cost
// up to `limit` (with `bytes_fit`, only those that make the check read its
// bytes), best fit first, in `kept`; their cost.
static int search_size(const SelectSearch& s, int size, int limit, int bytes_fit,
                       SelectChoice kept[SELECT_MAX_CHOICES], int* kept_count) {
    const SelectFault* fault = s.fault;
    int found_cost = limit;
    *kept_count = 0;
    for (int i = 0; i < SELECT_CANDIDATES; i++)
        for (int j = size == 1 ? i : i + 1; j < (size == 1 ? i + 1 : SELECT_CANDIDATES); j++) {
            if (!s.plausible[i] || !s.plausible[j]) continue;
            // Pairs are made of chip enables and bank bits: a bridge
            // with another fault is left to a later search.
            if (size == 2 &&
                (fault[i].kind == SELECT_PAGE_BRIDGE || fault[j].kind == SELECT_PAGE_BRIDGE))
                continue;
            SelectChoice c = {(uint8_t)size, {fault[i], fault[j]}, 0, 0, 0, {}};
            if (!select_predicts(&c, *s.seen, 0)) continue;
            int cost = choice_cost(c, *s.seen, *s.data);
            if (cost > found_cost) continue;
            if (bytes_fit && !check_bytes_fit(c, *s.seen, s.compared)) continue;
            if (cost < found_cost) *kept_count = 0;
            found_cost = cost;
            keep_by_fit(kept, kept_count, c, s.seen->fitted);
        }
    return found_cost;
}

void explain_selection(const DataLineFindings& data, const CheckLineFindings& check, uint8_t cells,
                       SelectFindings* found) {
    SelectFindings& x = *found;
    SelectSeen seen;
    select_seen(&seen, data, check.banks, cells);
    x.choices = 0;
    x.came_and_went = !seen_after_the_test(seen);
    x.run = first_check_run();
    int anything_met = seen.lands != 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (seen.group[bank] != (1u << bank)) anything_met = 1;
    if (!anything_met && !seen.floats) return;
    SelectChoice none = {0, {}, 0, 0, 0, {}};
    int best = select_predicts(&none, seen, 0) ? choice_cost(none, seen, data) : UNEXPLAINED;
    // The catalogue's faults that could take part: pairs are made of these.
    const SelectFault* fault = SELECT_CATALOGUE;
    uint8_t plausible[SELECT_CANDIDATES];
    for (int i = 0; i < SELECT_CANDIDATES; i++) {
        SelectChoice c = {1, {fault[i]}, 0, 0, 0, {}};
        plausible[i] = (uint8_t)(select_plausible(fault[i], seen) && select_predicts(&c, seen, 1));
    }
    // The banks whose card-wide check bytes read through good lines and
    // cells alone: what a choice makes them read is what they read.
    uint8_t compared = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const PassEvidence& p = bank_evidence[bank].pass[PASS_BOARD_CHECK];
        if (diagnosis_fitted(bank) && data.bus.kind == LINES_OK &&
            data.chip[bank].kind == LINES_OK && !(((cells | check.banks) >> bank) & 1) &&
            !(bank_faults[bank].valid && !bank_faults[bank].board_check) &&
            !(p.pages && p.first_offset != 0))
            compared |= (uint8_t)(1u << bank);
    }
    SelectSearch search = {fault, plausible, &seen, &data, compared};
    // A set of `size` faults costs at least `size`: it can only do better
    // than a cost above that.
    for (int size = 1; size <= SELECT_MAX_FAULTS && best > size; size++) {
        SelectChoice kept[SELECT_MAX_CHOICES];
        int kept_count = 0;
        int found_cost = search_size(search, size, best - 1, 0, kept, &kept_count);
        if (!kept_count) continue;
        // Where the likeliest set does not make the card-wide check read
        // the bytes it read, one fault more that does (a chip enable always
        // active hides a short beside it from the meetings, not from the
        // bytes) is the likelier.
        if (size < SELECT_MAX_FAULTS && !check_bytes_fit(kept[0], seen, compared)) {
            SelectChoice more[SELECT_MAX_CHOICES];
            int more_count = 0;
            search_size(search, size + 1, found_cost + 1, 1, more, &more_count);
            if (more_count) {
                for (int k = 0; k < more_count; k++) kept[k] = more[k];
                kept_count = more_count;
            }
        }
        for (int k = 0; k < kept_count && x.choices < SELECT_MAX_CHOICES; k++)
            x.choice[x.choices++] = kept[k];
        break;
    }
}

int select_always_active_chip(const SelectFindings& select) {
    if (!select.choices) return -1;
    const SelectChoice& c = select.choice[0];
    for (int i = 0; i < c.faults; i++)
        if (c.fault[i].kind == SELECT_CE_ACTIVE) return c.fault[i].a;
    return -1;
}
