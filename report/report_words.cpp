// The report's words for the parts it names.
#include "report/report_words.h"

#include "card/chips.h"
#include "memtest/evidence.h"
#include "platform/libc.h"

int report_u_of(int bank) { return BANK_CHIPS[bank].u_number; }

int report_bit_count(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) n++;
    return n;
}

int report_lowest_bit(uint32_t v) {
    int n = 0;
    while (v && !(v & 1)) {
        v >>= 1;
        n++;
    }
    return n;
}

void report_line_fault(const LineFault& f) {
    const char* const* words = LINE_FAULT_WORDS[f.kind];
    if (f.kind == LINES_BRIDGED) {
        printf("D%d and D%d %s", f.a, f.b, words[f.wired_or]);
        return;
    }
    const char* sep = "";
    for (int bit = 7; bit >= 0; bit--) {
        if ((f.high >> bit) & 1) printf("%sD%d %s", sep, bit, words[1]);
        if ((f.low >> bit) & 1) printf("%sD%d %s", sep, bit, words[0]);
        if (((f.high | f.low) >> bit) & 1) sep = ", ";
    }
}

void report_address_lines(uint32_t lines) {
    int first = report_lowest_bit(lines);
    if (report_bit_count(lines) == 1) {
        printf("A%d stuck or open", first);
        return;
    }
    if (report_bit_count(lines) == 2) {
        printf("A%d and A%d bridged", first, report_lowest_bit(lines & (lines - 1)));
        return;
    }
    printf("address lines");
    for (int n = 0; n < CHIP_ADDRESS_LINES; n++)
        if ((lines >> n) & 1) printf(" A%d", n);
    printf(" aliased");
}

void report_banks(uint8_t banks, int as_chips) {
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if ((banks >> bank) & 1)
            printf(as_chips ? " U%d" : " %d", as_chips ? report_u_of(bank) : bank);
}

void report_count(long errors) { printf(" (%ld error%s)", errors, errors == 1 ? "" : "s"); }

void report_pages(int bank, uint32_t pages) {
    printf(report_bit_count(pages) == 1 ? "page " : "pages ");
    const char* sep = "";
    for (int n = 0; n < BANK_PAGES; n++) {
        if (!((pages >> n) & 1)) continue;
        int last = n;
        while (last + 1 < BANK_PAGES && ((pages >> (last + 1)) & 1)) last++;
        printf("%s%d", sep, bank * BANK_PAGES + n);
        if (last > n) printf("-%d", bank * BANK_PAGES + last);
        sep = ", ";
        n = last;
    }
}

static const char* const PASS_NAMES[EVIDENCE_PASSES] = {"0x00", "0xFF",      "0x55",
                                                        "0xAA", "addr^data", "card-wide check"};

void report_window(int bank, const WindowFinding& f) {
    printf("in run %d, %s%s, ", f.run, PASS_NAMES[f.pass],
           f.pass < PASS_BOARD_CHECK ? " pass" : "");
    report_pages(bank, bank_evidence[bank].pass[f.pass].pages);
    if (f.later) printf(" (and %d later pass%s)", f.later, f.later == 1 ? "" : "es");
}

void report_stuck_bits(uint8_t and_mask, uint8_t or_mask) {
    for (int bit = 7; bit >= 0; bit--) {
        if ((and_mask >> bit) & 1)
            printf(" D%d=stuck-high", bit);
        else if (!((or_mask >> bit) & 1))
            printf(" D%d=stuck-low", bit);
    }
    printf("\n");
}
