// The banks whose faults came and went, and what their first pass that went
// wrong says of the part: the byte its wrong bytes read, whether every byte
// of a page went wrong or half of them, which offset bits they all shared,
// which way their wrong bits went.
#include "diagnosis/windows.h"

#include "diagnosis/evidence_reading.h"
#include "memtest/bank_tests.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

enum { NO_BYTE = -1, HALF_PAGE = PAGE_SIZE / 2 };

// The byte every cell holds when pass `p` begins (the one before it wrote
// it); NO_BYTE for the first pass, which follows the last run's bytes, and
// for the card-wide check.
static int previous_byte(int p) {
    if (p >= 1 && p <= PATTERN_COUNT) return PATTERNS[p - 1];
    return NO_BYTE;
}

static int first_wrong_pass(const BankEvidence& e) {
    for (int p = 0; p < EVIDENCE_PASSES; p++)
        if (e.pass[p].count) return p;
    return -1;
}

// Every page that went wrong had `n` wrong bytes.
static int every_page(const PassEvidence& w, int n) {
    return w.fewest_in_page == n && w.most_in_page == n;
}

// Every byte of its pages read `byte`, wrong wherever that is not what was
// written: the whole page in a fill pass, all but the 64 bytes of each page
// that the address-XOR-data pattern gives that value.
static int whole_pages_read(const PassEvidence& w, int p, uint8_t byte) {
    if (p == PASS_ADDR_DATA) return every_page(w, PAGE_SIZE - PAGE_SIZE / 256);
    return p < PASS_ADDR_DATA && PATTERNS[p] != byte && every_page(w, PAGE_SIZE);
}

// The offset bits every wrong byte shared, set or clear.
static uint16_t constant_offset_bits(const PassEvidence& w) {
    return (uint16_t)((w.offsets_and | ~w.offsets_or) & FAULT_OFFSET_BITS);
}

static int single_bit(uint32_t v) { return v && !(v & (v - 1)); }

static int lowest_bit(uint32_t v) {
    int n = 0;
    while (v && !(v & 1)) {
        v >>= 1;
        n++;
    }
    return n;
}

// A run of pages without gaps.
static int pages_in_a_row(uint32_t pages) {
    uint32_t low = pages & (0u - pages);
    return ((pages + low) & pages) == 0;
}

// The pages a page line (bit `a` of the page within the bank) stuck makes
// keep what was there, or, with `b`, two page lines bridged: of the pages
// from the first wrong one to the last, exactly those with bit `a` at
// `level`, or with bits `a` and `b` unlike.
static int page_lines_explain(uint32_t pages, int a, int b, int level) {
    int first = lowest_bit(pages), last = 31;
    while (!((pages >> last) & 1)) last--;
    for (int q = first; q <= last; q++) {
        int x = (q >> a) & 1;
        int want = b < 0 ? x == level : x != ((q >> b) & 1);
        if (want != (int)((pages >> q) & 1)) return 0;
    }
    return 1;
}

// Whole pages of the pass kept the previous pass's byte: the writes of a
// window did not reach them, every page it wrote or only those of one page
// line (or of two bridged).
static int lost_pages(WindowFinding* f, const PassEvidence& w) {
    if (pages_in_a_row(w.pages)) return 0;
    for (int a = 0; a < PAGE_REG_FIRST_BANK_BIT; a++) {
        for (int level = 0; level < 2; level++)
            if (page_lines_explain(w.pages, a, -1, level)) {
                f->kind = WINDOW_PAGE_LINE;
                f->line = (int8_t)(CHIP_FIRST_PAGE_LINE + a);
                return 1;
            }
        for (int b = a + 1; b < PAGE_REG_FIRST_BANK_BIT; b++)
            if (page_lines_explain(w.pages, a, b, 0)) {
                f->kind = WINDOW_ADDRESS_BRIDGE;
                f->line = (int8_t)(CHIP_FIRST_PAGE_LINE + a);
                f->other = (int8_t)(CHIP_FIRST_PAGE_LINE + b);
                return 1;
            }
    }
    return 0;
}

// The pass read one byte in every wrong byte: a chip that did not drive or
// held the bus while it was read, writes that did not reach the chip, data
// lines stuck, or part of each page kept the previous pass's byte (an
// address line, or two bridged, while the pass wrote).
static void one_byte(WindowFinding* f, const PassEvidence& w, int p) {
    uint8_t c = w.and_read;
    int previous = previous_byte(p);
    if (p == PASS_BOARD_CHECK && (c == 0xFF || c == 0x00)) {
        f->kind = c ? WINDOW_NOT_DRIVEN : WINDOW_HELD_LOW;
        return;
    }
    if (whole_pages_read(w, p, c)) {
        if (c == previous && lost_pages(f, w)) return;
        if (c == 0xFF) {
            f->kind = WINDOW_NOT_DRIVEN;
            return;
        }
        if (c == 0x00) {
            f->kind = WINDOW_HELD_LOW;
            return;
        }
        if (c == previous) {
            f->kind = WINDOW_WRITES_LOST;
            f->previous = c;
            return;
        }
        if (p < PASS_ADDR_DATA) {
            uint8_t wrong = (uint8_t)(c ^ PATTERNS[p]);
            f->kind = WINDOW_DATA_LINES;
            f->lines = LineFault{LINES_STUCK, (uint8_t)(wrong & c), (uint8_t)(wrong & ~c), 0, 0, 0};
            return;
        }
    }
    if (c != previous || w.most_in_page >= PAGE_SIZE) return;
    // Part of each page kept the previous pass's byte: the cells the
    // window's writes did not reach. One line shows in the offset bit they
    // share; two bridged share none, and the first of them is the lowest
    // line of the two.
    uint16_t constant = constant_offset_bits(w);
    if (single_bit(constant)) {
        f->kind = WINDOW_ADDRESS_LINE;
        f->line = (int8_t)lowest_bit(constant);
    } else if (!constant && single_bit(w.first_offset)) {
        f->kind = WINDOW_ADDRESS_BRIDGE;
        f->line = (int8_t)lowest_bit(w.first_offset);
    }
}

// The address-XOR-data pass: a data line fails its bit one way in half of
// each page; an address line fails the same bit both ways, at the offsets
// with its bit set or clear (A0-A7 and A8-A13 give the same bit); a page
// line every byte of the pages with its bit set or clear; two bridged data
// lines fail each other's bit, both read alike.
static void address_data(WindowFinding* f, const PassEvidence& w) {
    uint8_t stuck_one_way = (uint8_t)(w.or_xor & (w.and_read | ~w.or_read));
    if (w.and_xor == w.or_xor && single_bit(w.or_xor)) {
        int k = lowest_bit(w.or_xor);
        if (stuck_one_way) {
            f->kind = WINDOW_DATA_LINES;
            f->lines = LineFault{LINES_STUCK,
                                 (uint8_t)(w.or_xor & w.and_read),
                                 (uint8_t)(w.or_xor & ~w.or_read),
                                 0,
                                 0,
                                 0};
            return;
        }
        if (every_page(w, PAGE_SIZE) && k < PAGE_REG_FIRST_BANK_BIT) {
            f->kind = WINDOW_PAGE_LINE;
            f->line = (int8_t)(CHIP_FIRST_PAGE_LINE + k);
            return;
        }
        uint16_t constant = constant_offset_bits(w);
        int high = k + 8 < CHIP_FIRST_PAGE_LINE ? k + 8 : -1;
        f->kind = WINDOW_ADDRESS_LINE;
        f->line = (int8_t)k;
        f->other = (int8_t)high;
        if (high >= 0 && ((constant >> high) & 1) && !((constant >> k) & 1)) {
            f->line = (int8_t)high;
            f->other = -1;
        } else if (high >= 0 && ((constant >> k) & 1) && !((constant >> high) & 1)) {
            f->other = -1;
        }
        return;
    }
    // Two lines bridged: every wrong byte had one of them wrong, and both
    // read 0 (AND) or both 1 (OR) in each.
    uint8_t both_read = (uint8_t)(w.and_read & w.or_xor),
            neither = (uint8_t)(~w.or_read & w.or_xor);
    if (diagnosis_bit_count(w.or_xor) == 2 && !w.and_xor && every_page(w, HALF_PAGE) &&
        (both_read == w.or_xor || neither == w.or_xor)) {
        int a = lowest_bit(w.or_xor), b = lowest_bit(w.or_xor & ~(1u << a));
        f->kind = WINDOW_DATA_LINES;
        f->lines = LineFault{LINES_BRIDGED, 0,          0,
                             (uint8_t)a,    (uint8_t)b, (uint8_t)(both_read == w.or_xor)};
        return;
    }
    if (stuck_one_way) {
        f->kind = WINDOW_DATA_LINES;
        f->lines = LineFault{LINES_STUCK,
                             (uint8_t)(stuck_one_way & w.and_read),
                             (uint8_t)(stuck_one_way & ~w.or_read),
                             0,
                             0,
                             0};
        return;
    }
    // Pages read with the line wrong and pages written so (whose other half
    // kept the 0xAA pass's byte) together: the first wrong byte read the
    // address-XOR-data byte of the cell the line sent it to, one bit off,
    // at an offset of its own bit set (a line open or stuck low) or at 0.
    uint8_t first = (uint8_t)(w.first_wrote ^ w.first_read);
    if (!single_bit(first)) return;
    int k = lowest_bit(first);
    int high = k + 8 < CHIP_FIRST_PAGE_LINE ? k + 8 : -1;
    f->kind = WINDOW_ADDRESS_LINE;
    f->line = (int8_t)k;
    f->other = (int8_t)high;
    if (high >= 0 && w.first_offset == (1u << high)) {
        f->line = (int8_t)high;
        f->other = -1;
    } else if (w.first_offset == (1u << k)) {
        f->other = -1;
    }
}

// One line stuck in the first pass, another the same way in a later one:
// two lines bridged, each wrong where the pattern gave it the other value
// than its partner (read 0 through an AND, 1 through an OR).
static void bridged_across_passes(WindowFinding* f, const BankEvidence& e, int p) {
    if (f->kind != WINDOW_DATA_LINES || f->lines.kind != LINES_STUCK) return;
    uint8_t first = (uint8_t)(f->lines.high | f->lines.low);
    if (!single_bit(first)) return;
    for (int q = p + 1; q < PASS_BOARD_CHECK; q++) {
        const PassEvidence& w = e.pass[q];
        if (!w.count || w.and_xor != w.or_xor || !single_bit(w.or_xor) || w.or_xor == first)
            continue;
        int high = (w.and_read & w.or_xor) != 0, first_high = f->lines.high != 0;
        if (((w.or_read & w.or_xor) != 0) != high || high != first_high) continue;
        int a = lowest_bit(first), b = lowest_bit(w.or_xor);
        if (a > b) {
            int t = a;
            a = b;
            b = t;
        }
        f->lines = LineFault{LINES_BRIDGED, 0, 0, (uint8_t)a, (uint8_t)b, (uint8_t)high};
        return;
    }
}

// The first pass of a later run follows the run before, whose last pass
// left the address-XOR-data bytes: whole pages that read those (right only
// where that byte is the pass's 0x00) kept them, the window's writes lost.
static int kept_last_run(const PassEvidence& w, int p, int bank) {
    if (p != 0 || w.run < 2 || !every_page(w, PAGE_SIZE - PAGE_SIZE / 256)) return 0;
    uint16_t page = (uint16_t)(bank * BANK_PAGES + w.first_page);
    return w.first_read == test_addr_data_byte(page, w.first_offset);
}

static void classify(WindowFinding* f, const BankEvidence& e, int bank, int p) {
    const PassEvidence& w = e.pass[p];
    *f = WindowFinding{};
    f->pass = (int8_t)p;
    f->run = w.run;
    f->line = f->other = -1;
    f->kind = WINDOW_BITS;
    f->wrong_bits = w.or_xor;
    for (int q = p + 1; q < PASS_BOARD_CHECK; q++)
        if (e.pass[q].count) f->later++;
    if (w.and_read == w.or_read) {
        one_byte(f, w, p);
    } else if (kept_last_run(w, p, bank)) {
        f->kind = WINDOW_WRITES_LOST;
        f->last_run = 1;
    } else if (p == PASS_ADDR_DATA) {
        address_data(f, w);
    } else if (p < PASS_ADDR_DATA) {
        // Some pages read a chip that did not drive (or held the bus), the
        // others the previous pass's byte: the window took in writes and
        // reads.
        int previous = previous_byte(p);
        for (int c = 0; c < 2 && previous != NO_BYTE; c++) {
            uint8_t byte = c ? 0x00 : 0xFF;
            if (w.and_read == (previous & byte) && w.or_read == (previous | byte) &&
                every_page(w, PAGE_SIZE)) {
                f->kind = c ? WINDOW_HELD_LOW : WINDOW_NOT_DRIVEN;
                f->lost_writes = 1;
                return;
            }
        }
    }
    if (f->kind == WINDOW_BITS && p != PASS_BOARD_CHECK) {
        // What the stuck-bit listing can say: the wrong bits that read one
        // way in every wrong byte.
        uint8_t high = (uint8_t)(w.and_read & w.or_xor), low = (uint8_t)(~w.or_read & w.or_xor);
        if (high | low) {
            f->kind = WINDOW_DATA_LINES;
            f->lines = LineFault{LINES_STUCK, high, low, 0, 0, 0};
        }
    }
    bridged_across_passes(f, e, p);
}

// The first bank-test byte the card-wide check found where a signature
// should be: the bank's cell kept what its last pass wrote there, so the
// check's writes did not reach it.
static int check_read_stale(const PassEvidence& w, int bank) {
    uint16_t page = (uint16_t)(bank * BANK_PAGES + w.first_page);
    return w.first_read == test_addr_data_byte(page, w.first_offset);
}

// A bank that failed only the card-wide check, with nothing of the card to
// blame: what the check read while the fault was there. 0 when it is no
// window of the bank's own.
static int classify_check(WindowFinding* f, const BankEvidence& e, int bank,
                          const CheckLineFindings& check) {
    const PassEvidence& w = e.pass[PASS_BOARD_CHECK];
    classify(f, e, bank, PASS_BOARD_CHECK);
    if ((check.banks >> bank) & 1) {
        f->kind = WINDOW_DATA_LINES;
        f->lines = check.lines;
        return 1;
    }
    if (f->kind == WINDOW_NOT_DRIVEN || f->kind == WINDOW_HELD_LOW) return 1;
    // An address line the check's walk aliased and the walk after the test
    // did not.
    uint32_t lines = e.alias_lines & ~e.walk_lines;
    if (lines && diagnosis_bit_count(lines) <= 2) {
        f->line = (int8_t)lowest_bit(lines);
        f->kind = diagnosis_bit_count(lines) == 1 ? WINDOW_ADDRESS_LINE : WINDOW_ADDRESS_BRIDGE;
        if (f->kind == WINDOW_ADDRESS_BRIDGE)
            f->other = (int8_t)lowest_bit(lines & ~(1u << f->line));
        if (f->line >= CHIP_FIRST_PAGE_LINE && f->kind == WINDOW_ADDRESS_LINE)
            f->kind = WINDOW_PAGE_LINE;
        return 1;
    }
    // Its writes did not reach the chip: what the bank test left there,
    // and 0x00 or 0xFF read while the chip held or did not drive the bus.
    if (check_read_stale(w, bank)) {
        f->kind = w.and_read == 0x00 ? WINDOW_HELD_LOW : WINDOW_NOT_DRIVEN;
        f->lost_writes = 1;
        return 1;
    }
    return 0;
}

// One data line stuck, or two bridged: as likely the shared line as the
// chip's pin, which several stuck lines are not.
static int one_shared_fault(const LineFault& lines) {
    if (lines.kind == LINES_BRIDGED) return 1;
    return lines.kind == LINES_STUCK && single_bit((uint8_t)(lines.high | lines.low));
}

static int same_lines(const LineFault& a, const LineFault& b) {
    return a.kind == b.kind && a.high == b.high && a.low == b.low && a.a == b.a && a.b == b.b &&
           a.wired_or == b.wired_or;
}

// Whether line fault `lines` spoils bytes of pass `p`.
static int spoils(const LineFault& lines, int p) {
    if (p == PASS_ADDR_DATA) return 1;
    return line_fault_apply(lines, PATTERNS[p]) != PATTERNS[p];
}

// One bank's window whose wrong pages run to the last page of its pass and
// not round from its first, while the next pass, which the line spoils too,
// read right: it went on past that pass's reads without spoiling the next
// pass's writes, as a chip's pin that spoils only what it reads does; a
// shared line would have spoilt them.
static int reads_only(const WindowFinding& f, int bank) {
    if (f.pass >= PASS_ADDR_DATA || f.lines.kind != LINES_STUCK) return 0;
    const BankEvidence& e = bank_evidence[bank];
    uint32_t pages = e.pass[f.pass].pages;
    if (!(pages >> (BANK_PAGES - 1)) || (pages & 1)) return 0;
    return spoils(f.lines, f.pass + 1) && !e.pass[f.pass + 1].count;
}

// The banks whose windows are one fault of the shared data lines: those of
// the first bank with one, that name the same lines.
static uint8_t shared_window(const WindowFindings& found) {
    uint8_t banks = 0, check_banks = 0;
    const WindowFinding* first = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const WindowFinding& f = found.bank[bank];
        if (!((found.intermittent >> bank) & 1) || f.kind != WINDOW_DATA_LINES) continue;
        if (!first && !one_shared_fault(f.lines)) continue;
        if (first && !same_lines(first->lines, f.lines)) continue;
        if (!first) first = &f;
        banks |= (uint8_t)(1u << bank);
        if (f.pass == PASS_BOARD_CHECK) check_banks |= (uint8_t)(1u << bank);
    }
    // In the card-wide check every bank is read: one alone is its own chip.
    if (banks == check_banks && diagnosis_bit_count(banks) < 2) return 0;
    if (diagnosis_bit_count(banks) == 1 && reads_only(*first, lowest_bit(banks))) return 0;
    return banks;
}

static int address_window(const WindowFinding& f) {
    return f.kind == WINDOW_ADDRESS_LINE || f.kind == WINDOW_ADDRESS_BRIDGE ||
           f.kind == WINDOW_PAGE_LINE;
}

// The banks whose card-wide check saw the same address lines come and go,
// when they are two or more: the lines every chip shares.
static uint8_t shared_address_window(const WindowFindings& found) {
    uint8_t banks = 0;
    const WindowFinding* first = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const WindowFinding& f = found.bank[bank];
        if (!((found.intermittent >> bank) & 1) || f.pass != PASS_BOARD_CHECK) continue;
        if (!address_window(f)) continue;
        if (first && (f.kind != first->kind || f.line != first->line || f.other != first->other))
            continue;
        if (!first) first = &f;
        banks |= (uint8_t)(1u << bank);
    }
    return diagnosis_bit_count(banks) >= 2 ? banks : 0;
}

void explain_windows(const DataLineFindings& data, const CheckLineFindings& check,
                     const SelectFindings& select, const AddressFindings& address, uint8_t cells,
                     WindowFindings* found) {
    found->intermittent = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        found->bank[bank] = WindowFinding{};
        if (!bank_faults[bank].valid || !diagnosis_probed(bank)) continue;
        if ((cells >> bank) & 1) continue;
        int lines_good = e.data_seen == DATA_RIGHT && !address.chip_lines[bank] &&
                         data.bus.kind == LINES_OK && !address.shared_lines;
        int p = first_wrong_pass(e);
        if (!lines_good || p < 0) continue;
        // What the bank selection sends elsewhere or shares is its doing.
        if (select.choices && (((select.choice[0].touched | select.choice[0].floats) >> bank) & 1))
            continue;
        // A bank the card-wide check failed while no fault of the card
        // explains it: what its check bytes read.
        if (bank_faults[bank].board_check) {
            if (select.choices && !((check.banks >> bank) & 1)) continue;
            if (!classify_check(&found->bank[bank], e, bank, check)) continue;
        } else {
            classify(&found->bank[bank], e, bank, p);
        }
        found->intermittent |= (uint8_t)(1u << bank);
    }
    found->shared_banks = shared_window(*found);
    found->shared_address_banks = shared_address_window(*found);
}
