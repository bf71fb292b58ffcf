// The thorough test's report: a heading with what ran, then for each bank
// it found at fault the first wrong byte, where in the march it was read,
// and what the closer look at that cell made of it.
#include "report/thorough.h"

#include "card/chips.h"
#include "memtest/thorough.h"
#include "memtest/thorough_check.h"
#include "platform/libc.h"
#include "report/bank_rows.h"

static void print_bits(uint8_t bits) {
    for (int bit = 7; bit >= 0; bit--)
        if ((bits >> bit) & 1) printf(" D%d", bit);
}

// "page 64  off 0x0200  bit(s) D0" for the finding's own cell.
static void print_cell(uint16_t page, uint16_t off, uint8_t bits) {
    printf("page %u  off 0x%04X  bit(s)", page, off);
    print_bits(bits);
}

static const char* const TRIGGER_WORDS[4] = {"rises", "falls", "is 0", "is 1"};

// " to 1", " to 0", or " to 0x.." where the bits take different values.
static void print_value(uint8_t bits, uint8_t value) {
    if (value == bits)
        printf(" 1");
    else if (value == 0)
        printf(" 0");
    else
        printf(" 0x%02X", value);
}

static void print_coupling(const ThoroughFinding& f) {
    printf("  -> coupling: ");
    print_cell(f.page, f.offset, f.bits);
    int held = f.trigger == TRIGGER_HOLDS_0 || f.trigger == TRIGGER_HOLDS_1;
    if (held) {
        printf(" held at");
        print_value(f.bits, f.forced);
        printf(" while ");
    } else if (f.inverts) {
        printf(" invert(s) when ");
    } else {
        printf(" turn(s) to");
        print_value(f.bits, f.forced);
        printf(" when ");
    }
    if (f.aggr_page == f.page && f.aggr_offset == f.offset)
        printf("bit D%d of the same byte %s.\n", f.aggr_bit, TRIGGER_WORDS[f.trigger]);
    else
        printf("page %u  off 0x%04X  bit D%d %s.\n", f.aggr_page, f.aggr_offset, f.aggr_bit,
               TRIGGER_WORDS[f.trigger]);
}

// What the check found, on the lines after "-> ".
static void print_kind(const ThoroughFinding& f) {
    switch (f.kind) {
        case THOROUGH_COUPLING:
            print_coupling(f);
            return;
        case THOROUGH_STUCK_OPEN:
            printf(
                "  -> page %u  off 0x%04X cannot be reached: it reads as the byte read before "
                "it.\n",
                f.page, f.offset);
            return;
        case THOROUGH_SHARED_CELL:
            printf(
                "  -> page %u  off 0x%04X and page %u  off 0x%04X are one cell: an address "
                "fault.\n",
                f.page, f.offset, f.aggr_page, f.aggr_offset);
            return;
        default:
            break;
    }
    printf("  -> %s", f.kind == THOROUGH_BAD_CELL ? "one bad cell: " : "");
    print_cell(f.page, f.offset, f.bits);
    switch (f.kind) {
        case THOROUGH_BAD_CELL:
            printf(" wrong when written and read alone.\n");
            break;
        case THOROUGH_RETENTION:
            printf(" lose(s) the value held alone for %d s; right when read at once.\n",
                   thorough_seconds_of(f.held_ticks));
            break;
        case THOROUGH_WRITE_DISTURB:
            printf(" turn(s) when written the value they hold; right after a change.\n");
            break;
        case THOROUGH_READ_DISTURB:
            printf(" turn(s) when read: read right once, then wrong.\n");
            break;
        default:
            printf(" change(s) while other cells are written; alone the cell holds.\n");
            break;
    }
}

static void print_finding(int bank, const ThoroughFinding& f) {
    const BankChip& chip = BANK_CHIPS[bank];
    char element[32];
    thorough_element_name(element, f.element);
    printf("Thorough  Bank %d  U%d  %s : %ld errors\n", bank, chip.u_number, chip.size_label,
           (long)f.errors);
    printf("  first: page %u  off 0x%04X  expected 0x%02X  read 0x%02X   in %s%s  (bad=0x%02X)\n",
           f.page, f.offset, f.expected, f.read, element, f.after_pause ? " after a pause" : "",
           f.bad_bits);
    int failed_before = (thorough.failed_before >> bank) & 1;
    if (failed_before && report_bank_names_part(bank)) {
        // A chip, a line or a pin the runs named reads wrong here too: what
        // one cell does here says nothing more.
        printf("  -> the fault the runs found: see U%d's block above.\n\n", chip.u_number);
        return;
    }
    print_kind(f);
    if (failed_before)
        printf("     U%d failed the runs too: see its block above.\n", chip.u_number);
    else
        printf("     The lines passed the runs: the fault is inside U%d, replace it.\n",
               chip.u_number);
    printf("\n");
}

void report_print_thorough(void) {
    if (!thorough.finished) return;
    int32_t errors = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) errors += thorough.found[bank].errors;
    printf("Thorough test: banks");
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if ((thorough.banks >> bank) & 1) printf(" %d", bank);
    printf(", %d march elements, pauses of %d s: %ld errors.\n\n", MARCH_ELEMENTS,
           thorough.pause_seconds, (long)errors);
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (thorough.found[bank].valid) print_finding(bank, thorough.found[bank]);
}
