// The closer look at a bank's first wrong byte of the thorough test. Each
// access is one bus cycle and selects its page first, so that the checks
// read in the order they are written; the march left every byte of the
// bank holding the last background, which the search for another cell
// writes back after each trial.
#include "memtest/thorough_check.h"

#include "card/chips.h"
#include "memtest/keyboard.h"
#include "memtest/march.h"
#include "memtest/thorough_record.h"
#include "platform/libc.h"
#include "platform/platform.h"
#include "view/thorough_progress.h"

enum { BITS = 8 };

// The cell under the check and what the march left around it.
struct Victim {
    uint16_t bank;
    uint16_t page;
    uint16_t offset;
    uint8_t value;       // what it should hold: the byte the march expected there
    uint8_t background;  // every other byte of the bank
};

static uint8_t read_at(uint16_t page, uint16_t off) {
    card_select_page((uint8_t)page);
    return plat_peek(card_info.frame_seg, off);
}

static void write_at(uint16_t page, uint16_t off, uint8_t value) {
    card_select_page((uint8_t)page);
    plat_poke(card_info.frame_seg, off, value);
}

// Writes `value` over [lo, hi) of `page`, all but the victim's byte.
static void fill_range(const Victim* v, uint16_t page, unsigned lo, unsigned hi, uint8_t value) {
    card_select_page((uint8_t)page);
    PlatFarWindow w = plat_far_open(card_info.frame_seg);
    for (unsigned off = lo; off < hi; off++)
        if (page != v->page || off != v->offset) plat_far_poke(&w, (uint16_t)off, value);
    plat_far_close(&w);
}

// What a trial of other bytes did to the victim's bits.
struct Trial {
    uint8_t on_change;     // bits that changed when the bytes changed
    uint8_t on_restore;    // bits that changed when they were put back
    uint8_t held_changed;  // bits a write of the victim did not set while they were changed
    uint8_t held_before;   // the same while they held the background
};

static uint8_t trial_bits(const Trial* t) {
    return (uint8_t)(t->on_change | t->on_restore | (t->held_changed ^ t->held_before));
}

// Writes the background XOR `flip` over [lo, hi) of `page`, then the
// background back, reading the victim (and writing it again) around each.
static Trial try_range(const Victim* v, uint16_t page, unsigned lo, unsigned hi, uint8_t flip) {
    Trial t;
    write_at(v->page, v->offset, v->value);
    uint8_t before = read_at(v->page, v->offset);
    t.held_before = (uint8_t)(before ^ v->value);
    fill_range(v, page, lo, hi, (uint8_t)(v->background ^ flip));
    uint8_t changed = read_at(v->page, v->offset);
    t.on_change = (uint8_t)(changed ^ before);
    write_at(v->page, v->offset, v->value);
    uint8_t rewritten = read_at(v->page, v->offset);
    t.held_changed = (uint8_t)(rewritten ^ v->value);
    fill_range(v, page, lo, hi, v->background);
    t.on_restore = (uint8_t)(read_at(v->page, v->offset) ^ rewritten);
    write_at(v->page, v->offset, v->value);
    return t;
}

// How the other cell's bit `bit` acts, from a trial that changed only it.
static uint8_t trigger_of(const Trial* t, uint8_t from_bit_value) {
    if (t->held_changed & ~t->held_before)
        return from_bit_value ? TRIGGER_HOLDS_0 : TRIGGER_HOLDS_1;
    if (t->held_before & ~t->held_changed)
        return from_bit_value ? TRIGGER_HOLDS_1 : TRIGGER_HOLDS_0;
    if (t->on_change) return from_bit_value ? TRIGGER_FALLS : TRIGGER_RISES;
    return from_bit_value ? TRIGGER_RISES : TRIGGER_FALLS;
}

// Writes `value` to the cell alone and reads it back: the bits that read wrong.
static uint8_t alone(const Victim* v, uint8_t value) {
    write_at(v->page, v->offset, value);
    return (uint8_t)(read_at(v->page, v->offset) ^ value);
}

// A cell that cannot be reached gives back the byte read before it: the
// byte next to it, which must hold them, is read as two different values
// just before.
static int gives_back_last_read(const Victim* v) {
    uint16_t next = (uint16_t)(v->offset ^ 1);
    static const uint8_t PROBES[2] = {0x00, 0xFF};
    int follows = 1;
    for (int i = 0; i < 2; i++) {
        write_at(v->page, next, PROBES[i]);
        uint8_t seen = read_at(v->page, next);
        if (seen != PROBES[i] || read_at(v->page, v->offset) != seen) follows = 0;
    }
    write_at(v->page, next, v->background);
    return follows;
}

// Another bit of the victim's own byte that disturbs it: from each of the
// two values of the wrong bits, every other bit is changed on its own.
static int search_own_byte(const Victim* v, ThoroughFinding* f) {
    uint8_t bad = (uint8_t)(f->expected ^ f->read);
    const uint8_t bases[2] = {v->value, (uint8_t)(v->value ^ bad)};
    for (int b = 0; b < 2; b++) {
        uint8_t base = bases[b];
        if (alone(v, base) & bad) {
            // The wrong bits cannot hold this byte: one other bit that lets
            // them when changed holds them while it has its value here.
            for (int bit = 0; bit < BITS; bit++) {
                uint8_t m = (uint8_t)(1u << bit);
                if ((bad & m) || (alone(v, (uint8_t)(base ^ m)) & bad)) continue;
                f->kind = THOROUGH_COUPLING;
                f->bits = bad;
                f->aggr_page = v->page;
                f->aggr_offset = v->offset;
                f->aggr_bit = (uint8_t)bit;
                f->trigger = (base >> bit) & 1 ? TRIGGER_HOLDS_1 : TRIGGER_HOLDS_0;
                f->forced = (uint8_t)(~base & bad);  // they read the other value
                write_at(v->page, v->offset, v->value);
                return 1;
            }
            continue;  // no trial from a byte the cell cannot hold
        }
        for (int bit = 0; bit < BITS; bit++) {
            uint8_t m = (uint8_t)(1u << bit);
            if (bad & m) continue;
            uint8_t to = (uint8_t)(base ^ m);
            Trial t;
            t.on_change = (uint8_t)(alone(v, to) & bad);
            t.held_changed = (uint8_t)(alone(v, to) & bad);  // written twice: no change
            t.on_restore = (uint8_t)(alone(v, base) & bad);
            t.held_before = (uint8_t)(alone(v, base) & bad);
            if (!(t.on_change | t.on_restore)) continue;
            f->kind = THOROUGH_COUPLING;
            f->bits = (uint8_t)(t.on_change | t.on_restore);
            f->aggr_page = v->page;
            f->aggr_offset = v->offset;
            f->aggr_bit = (uint8_t)bit;
            f->trigger = trigger_of(&t, (uint8_t)((base >> bit) & 1));
            // The same change of the other bit with the wrong bits the other
            // way round: they change again when it inverts them, not when it
            // sets them to the value they went to.
            uint8_t from = t.on_change ? base : to, into = t.on_change ? to : base;
            uint8_t went = (uint8_t)((into ^ f->bits) & f->bits);
            alone(v, (uint8_t)(from ^ f->bits));
            f->inverts = (alone(v, (uint8_t)(into ^ f->bits)) & f->bits) != 0;
            if (!f->inverts) f->forced = went;
            write_at(v->page, v->offset, v->value);
            return 1;
        }
    }
    write_at(v->page, v->offset, v->value);
    return 0;
}

// Two addresses that reach one cell: a byte written at either reads at the other.
static int one_cell(const Victim* v, uint16_t page, uint16_t off) {
    write_at(page, off, 0x5A);
    int same = read_at(v->page, v->offset) == 0x5A;
    write_at(v->page, v->offset, 0xA5);
    same = same && read_at(page, off) == 0xA5;
    write_at(page, off, v->background);
    write_at(v->page, v->offset, v->value);
    return same;
}

// Another cell of the bank that disturbs the victim: each page in turn,
// then halves of the page that did, then the bits of the byte found.
// 1 when found, 0 when not, -1 on ESC.
static int search_bank(const Victim* v, ThoroughFinding* f) {
    uint16_t first = (uint16_t)(v->bank * BANK_PAGES);
    int found_page = -1;
    for (uint16_t page = first; page < first + BANK_PAGES && found_page < 0; page++) {
        Trial t = try_range(v, page, 0, PAGE_SIZE, 0xFF);
        if (trial_bits(&t)) found_page = page;
        if (key_check_abort()) return -1;
    }
    if (found_page < 0) return 0;
    uint16_t page = (uint16_t)found_page;
    unsigned lo = 0, hi = PAGE_SIZE;
    while (hi - lo > 1) {
        unsigned mid = lo + (hi - lo) / 2;
        Trial t = try_range(v, page, lo, mid, 0xFF);
        if (trial_bits(&t))
            hi = mid;
        else
            lo = mid;
    }
    Trial whole = try_range(v, page, lo, lo + 1, 0xFF);
    if (!trial_bits(&whole)) return 0;
    f->aggr_page = page;
    f->aggr_offset = (uint16_t)lo;
    if (one_cell(v, page, (uint16_t)lo)) {
        f->kind = THOROUGH_SHARED_CELL;
        f->bits = 0xFF;
        return 1;
    }
    for (int bit = 0; bit < BITS; bit++) {
        Trial t = try_range(v, page, lo, lo + 1, (uint8_t)(1u << bit));
        uint8_t bits = trial_bits(&t);
        if (!bits) continue;
        f->kind = THOROUGH_COUPLING;
        f->bits = bits;
        f->aggr_bit = (uint8_t)bit;
        f->trigger = trigger_of(&t, (uint8_t)((v->background >> bit) & 1));
        // Held, or changed by the other bit's change: to the other value;
        // the same trial with the victim's bits the other way round changes
        // them again where the change inverts them.
        f->forced = (uint8_t)(~v->value & bits);
        if (f->trigger == TRIGGER_RISES || f->trigger == TRIGGER_FALLS) {
            Victim w = *v;
            w.value ^= bits;
            Trial again = try_range(&w, page, lo, lo + 1, (uint8_t)(1u << bit));
            f->inverts = (uint8_t)((again.on_change | again.on_restore) & bits) != 0;
            write_at(v->page, v->offset, v->value);
        }
        return 1;
    }
    f->kind = THOROUGH_DISTURBED;
    f->bits = trial_bits(&whole);
    return 1;
}

static void show_check(uint16_t bank, const ThoroughFinding* f) {
    char status[72];
    sprintf(status, "Thorough   Chip U%d   Checking page %u off 0x%04X", BANK_CHIPS[bank].u_number,
            f->page, f->offset);
    view_show_thorough(status, 100, THOROUGH_LED_WR | THOROUGH_LED_RD);
}

// 0 when the check ran to its end, -1 on ESC.
// A write of the value a cell holds: written the other value, then the
// value (read right), then the value again; the bits then read wrong.
static uint8_t rewritten(const Victim* v, uint8_t value) {
    write_at(v->page, v->offset, (uint8_t)~value);
    if (alone(v, value)) return 0;
    return alone(v, value);
}

// A second read: written, read right, read again; the bits then read wrong.
static uint8_t read_again(const Victim* v, uint8_t value) {
    if (alone(v, value)) return 0;
    return (uint8_t)(read_at(v->page, v->offset) ^ value);
}

// The cell alone, right when written the other value and then its own and
// read once, tried with a write of the value it holds and a second read.
static int one_cell_disturbed(const Victim* v, ThoroughFinding* f) {
    uint8_t kind = THOROUGH_WRITE_DISTURB;
    uint8_t turned = (uint8_t)(rewritten(v, v->value) | rewritten(v, (uint8_t)~v->value));
    if (!turned) {
        kind = THOROUGH_READ_DISTURB;
        turned = (uint8_t)(read_again(v, v->value) | read_again(v, (uint8_t)~v->value));
    }
    write_at(v->page, v->offset, v->value);
    if (!turned) return 0;
    f->kind = kind;
    f->bits = turned;
    return 1;
}

// A second of the timer, and the longest hold (half an hour: the pause's
// count of seconds stays exact in 32 bits).
enum { TICKS_A_SECOND = 18, LONGEST_HOLD_TICKS = 32767 };

// A cell right alone that lost its value while the march held it: held
// alone as long as from the start of the element before the wrong read's
// (its write was there) to that read. 1 when it loses it so, 0 when not,
// -1 on ESC.
static int lost_when_held(const Victim* v, uint16_t bank, ThoroughFinding* f) {
    uint32_t since =
        f->element ? thorough_ticks_between(thorough.element_ticks[f->element - 1], f->found_ticks)
                   : 0;
    if (!since || (!f->after_pause && since < TICKS_A_SECOND)) return 0;
    if (since > LONGEST_HOLD_TICKS) since = LONGEST_HOLD_TICKS;
    write_at(v->page, v->offset, v->value);
    if (read_at(v->page, v->offset) != v->value) return 0;
    if (thorough_hold(since, v->value) < 0) return -1;
    uint8_t lost = (uint8_t)(read_at(v->page, v->offset) ^ v->value);
    write_at(v->page, v->offset, v->value);
    show_check(bank, f);
    if (!lost) return 0;
    f->kind = THOROUGH_RETENTION;
    f->bits = lost;
    f->held_ticks = since;
    return 1;
}

static int check_bank(uint16_t bank, ThoroughFinding* f) {
    Victim v = {bank, f->page, f->offset, f->expected, thorough_left_byte()};
    f->kind = THOROUGH_NOT_CHECKED;
    show_check(bank, f);
    // Each write a change of the cell, so that one of the value it holds
    // does not turn it here.
    write_at(v.page, v.offset, (uint8_t)~v.value);
    uint8_t wrong =
        (uint8_t)(alone(&v, v.value) | alone(&v, (uint8_t)~v.value) | alone(&v, v.value));
    if (wrong) {
        // A cell another one holds (a state coupling) fails alone too, while
        // that one keeps its state.
        if (search_own_byte(&v, f)) return 0;
        int r = search_bank(&v, f);
        if (r < 0) return -1;
        if (r > 0 && f->kind == THOROUGH_COUPLING) return 0;
        f->kind = gives_back_last_read(&v) ? THOROUGH_STUCK_OPEN : THOROUGH_BAD_CELL;
        f->bits = wrong;
        write_at(v.page, v.offset, v.value);
        return 0;
    }
    if (one_cell_disturbed(&v, f)) return 0;
    int held = lost_when_held(&v, bank, f);
    if (held) return held < 0 ? -1 : 0;
    int r = search_bank(&v, f);
    if (r < 0) return -1;
    if (r > 0 || search_own_byte(&v, f)) return 0;
    f->kind = THOROUGH_DISTURBED;
    f->bits = (uint8_t)(f->expected ^ f->read);
    return 0;
}

int thorough_check_findings(void) {
    for (uint16_t bank = 0; bank < BANK_COUNT; bank++) {
        ThoroughFinding* f = &thorough.found[bank];
        if (f->valid && check_bank(bank, f) < 0) return -1;
    }
    return 0;
}
