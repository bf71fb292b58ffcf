// The rows of a bank block's diagnosis, in the order they are tried. The
// first rows name what the explanation found (the card line above, a
// window, a bad cell, a chip that drives one byte, the chip's own lines);
// the last are the fault table's rows by the AND and OR masks, which stand
// word for word where nothing better is known.
#include "report/bank_rows.h"

#include "diagnosis/explanation.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "report/report_words.h"

struct BankRow {
    int (*matches)(int bank, const BankFault& f);
    void (*print)(int bank, const BankFault& f);
    // It names a chip, a line or a pin of the card or the chip (not one
    // cell, nor a fault it cannot place).
    int names_part;
};

static const LineFault& chip_data(int bank) { return explanation.data.chip[bank]; }

static int chip_own_fault(int bank) {
    return chip_data(bank).kind != LINES_OK || explanation.address.chip_lines[bank];
}

// ---- The card line above -------------------------------------------------

// A bad cell behind what the card line above blames: the bank's own, or
// the cell of the chip whose enable is always active, read through it.
static int cell_behind(int bank, const BankFault&) {
    return (explanation.cells_behind.banks >> bank) & 1;
}

static void print_cell_behind(int bank, const BankFault&) {
    const CellBehind& c = explanation.cells_behind.cell[bank];
    int u = report_u_of(c.chip);
    printf("  -> one bad cell");
    if (c.chip != bank) printf(" of U%d", u);
    printf(": page %d  off 0x%04X  bit(s)", c.page, c.offset);
    for (int bit = 7; bit >= 0; bit--)
        if ((c.bits >> bit) & 1) printf(" D%d", bit);
    if (c.chip != bank) {
        printf(", read through this bank:\n     U%d's CE is always active (the card line above).",
               u);
        printf(" Replace U%d.\n", u);
        return;
    }
    printf(", behind the card line above.\n     Replace U%d once the card line is mended.\n", u);
}

// Bits the shared data fault cannot make wrong went wrong as well: the
// bank's own cells.
static int beyond_shared_lines(int bank, const BankFault&) {
    return explanation.data.bus.kind != LINES_OK && explanation.data.beyond_bus[bank] &&
           !chip_own_fault(bank);
}

static void print_beyond_shared_lines(int bank, const BankFault&) {
    int u = report_u_of(bank);
    printf("  -> a few bad cells of U%d's own beyond the card line above: bit(s)", u);
    for (int bit = 7; bit >= 0; bit--)
        if ((explanation.data.beyond_bus[bank] >> bit) & 1) printf(" D%d", bit);
    printf(" went wrong as well.\n     Replace U%d once the card line is mended.\n", u);
}

static int on_shared_lines(int bank, const BankFault&) {
    const Explanation& x = explanation;
    if (chip_own_fault(bank) || ((x.few_errors >> bank) & 1)) return 0;
    return x.data.bus.kind != LINES_OK ||
           (x.address.shared_lines && bank_evidence[bank].walk_lines);
}

static void print_on_shared_lines(int, const BankFault&) {
    printf("  -> the shared lines of the card line above, not this chip.\n");
}

// A bank that reads only what another chip holds, where the card line
// above explains no such thing: its own chip does not drive.
static int hidden_behind_selection(int bank, const BankFault&) {
    return explanation.select.choices && ((explanation.select.choice[0].hidden_floats >> bank) & 1);
}

static void print_hidden_behind_selection(int bank, const BankFault&) {
    printf("  -> U%d does not drive the bus: it reads only what the card line above\n",
           report_u_of(bank));
    printf("     sends it. Check CE line, chip solder joints, VCC/decoupling.\n");
}

// The card line above sends the bank's pages to other chips: what went
// wrong there is theirs, and its own chip was tested only in the rest.
static int decoded_elsewhere(int bank, const BankFault&) {
    return (explanation.elsewhere.banks >> bank) & 1;
}

static void print_decoded_elsewhere(int bank, const BankFault&) {
    const ElsewhereFindings& x = explanation.elsewhere;
    int u = report_u_of(bank);
    printf("  -> the card line above sends ");
    if (x.own_pages[bank])
        printf("%d of its pages", report_bit_count(x.sent_pages[bank]));
    else
        printf("its pages");
    printf(" to");
    report_banks(x.chips[bank], 1);
    if (!x.own_pages[bank]) {
        printf(": U%d was never tested.\n", u);
        printf("     Test U%d again once the card line is mended.\n", u);
        return;
    }
    if (report_bit_count(x.chips[bank]) == 1)
        printf(": what went wrong there is U%d's.\n",
               report_u_of(report_lowest_bit(x.chips[bank])));
    else
        printf(": what went wrong there is theirs.\n");
    printf("     U%d read right in its other pages; test it again once the card line is mended.\n",
           u);
}

static int by_selection(int bank, const BankFault&) {
    const Explanation& x = explanation;
    if (!x.select.choices) return 0;
    uint8_t m = (uint8_t)(1u << bank);
    if ((x.select.choice[0].floats | x.elsewhere.floating) & m) return 1;
    return (x.select.choice[0].touched & m) && !chip_own_fault(bank) &&
           !(x.elsewhere.own_wrong & m);
}

static void print_by_selection(int bank, const BankFault& f) {
    const ElsewhereFindings& x = explanation.elsewhere;
    if (explanation.select.choice[0].floats & (1u << bank) || x.empty_pages[bank] == 0xFFFFFFFFu) {
        printf("  -> its pages decode to an empty position: the card line above, not U%d.\n",
               report_u_of(bank));
        return;
    }
    if ((x.floating >> bank) & 1) {
        printf("  -> %d of its pages decode to an empty position: the card line above, not U%d.\n",
               report_bit_count(x.empty_pages[bank]), report_u_of(bank));
        return;
    }
    printf("  -> ");
    if (f.seen_banks) {
        printf("cells shared with bank(s)");
        report_banks(f.seen_banks, 0);
        printf(": ");
    }
    printf("the card line above, not this chip.\n");
}

// ---- A window --------------------------------------------------------------

static int came_and_went(int bank, const BankFault&) {
    return (explanation.windows.intermittent >> bank) & 1;
}

// What the window was, no line end.
static void print_window_part(int bank, const WindowFinding& f) {
    int u = report_u_of(bank);
    const PassEvidence& w = bank_evidence[bank].pass[f.pass];
    switch (f.kind) {
        case WINDOW_NOT_DRIVEN:
        case WINDOW_HELD_LOW:
            printf("reads always 0x%02X while it lasted: U%d %s",
                   f.kind == WINDOW_NOT_DRIVEN ? 0xFF : 0, u,
                   f.kind == WINDOW_NOT_DRIVEN ? "did not drive the bus" : "held the bus low");
            if (f.lost_writes) printf(" (and its writes were lost)");
            break;
        case WINDOW_WRITES_LOST:
            if (f.last_run)
                printf(
                    "read the address-XOR-data bytes the pass before left: writes did not reach "
                    "U%d",
                    u);
            else
                printf("read the previous pass's 0x%02X in every byte: writes did not reach U%d",
                       f.previous, u);
            break;
        case WINDOW_DATA_LINES:
            report_line_fault(f.lines);
            printf(" on U%d, or on the shared data bus", u);
            break;
        case WINDOW_ADDRESS_BRIDGE:
            if (f.other < 0)
                printf("A%d bridged to another address line on U%d", f.line, u);
            else
                printf("A%d and A%d bridged on U%d", f.line, f.other, u);
            break;
        case WINDOW_ADDRESS_LINE:
            printf("A%d stuck or open on U%d", f.line, u);
            if (f.other >= 0) printf(", or A%d", f.other);
            if (f.pass == PASS_ADDR_DATA && w.and_xor == w.or_xor)
                printf(" (read XOR written 0x%02X)", w.and_xor);
            break;
        case WINDOW_PAGE_LINE:
            printf("page-register bit %d stuck, or A%d of U%d", f.line - CHIP_FIRST_PAGE_LINE,
                   f.line, u);
            if (f.pass == PASS_ADDR_DATA && w.and_xor == w.or_xor)
                printf(" (read XOR written 0x%02X)", w.and_xor);
            break;
        default:
            printf("bytes read wrong in bit(s) 0x%02X", f.wrong_bits);
            break;
    }
}

static void print_came_and_went(int bank, const BankFault&) {
    const WindowFinding& f = explanation.windows.bank[bank];
    int u = report_u_of(bank);
    if ((explanation.windows.shared_address_banks >> bank) & 1) {
        printf("  -> intermittent: the shared lines of the card line above.\n");
        return;
    }
    if ((explanation.windows.shared_banks >> bank) & 1) {
        printf("  -> intermittent: the card line above, or U%d's own pin.\n", u);
        printf("     Check U%d's solder and seating too.\n", u);
        return;
    }
    printf("  -> intermittent: ");
    print_window_part(bank, f);
    printf(";\n     ");
    report_window(bank, f);
    printf("; the lines test good after the test.\n");
    printf("     Check U%d's solder and seating, then the lines and CE it shares.\n", u);
}

// ---- A bad cell --------------------------------------------------------------

static int bad_cell(int bank, const BankFault&) { return (explanation.few_errors >> bank) & 1; }

static void print_bad_cell(int bank, const BankFault& f) {
    int u = report_u_of(bank);
    if (!f.other_cells) {
        printf("  -> one bad cell: page %d  off 0x%04X  bit(s)", f.first_page, f.first_offset);
        for (int bit = 7; bit >= 0; bit--)
            if ((f.bad_acc >> bit) & 1) printf(" D%d", bit);
        printf(".\n     The lines are good: replace U%d.\n", u);
        return;
    }
    printf("  -> a few bad cells (%ld wrong bytes), first at page %d  off 0x%04X.\n",
           (long)bank_errors[bank], f.first_page, f.first_offset);
    printf("     The lines are good: replace U%d.\n", u);
}

// ---- One byte whatever is written ---------------------------------------------

static int drives_one_byte(int bank, const BankFault& f) {
    const LineFault& d = chip_data(bank);
    if (d.kind != LINES_CONSTANT) return 0;
    // A chip that floats high or holds the bus low on good lines is the
    // fault table's first two rows.
    int table_row = explanation.data.bus.kind == LINES_OK && (d.high == 0xFF || d.high == 0x00) &&
                    f.and_acc == f.or_acc && f.and_acc == d.high;
    return !table_row;
}

static void print_drives_one_byte(int bank, const BankFault&) {
    const LineFault& d = chip_data(bank);
    uint8_t seen = line_fault_apply(explanation.data.bus, d.high);
    int u = report_u_of(bank);
    if (d.high == 0xFF) {
        printf("  -> reads always 0x%02X: U%d does not drive the bus", seen, u);
        if (seen != 0xFF) printf(" (0xFF through the card line above)");
        printf(".\n     Check CE line, chip solder joints, VCC/decoupling.\n");
        return;
    }
    printf("  -> reads always 0x%02X whatever is written: U%d holds the bus.\n", seen, u);
    printf("     Check CE/OE/WE, chip solder, power at this position.\n");
}

// ---- The chip's own lines ----------------------------------------------------

// The stuck-bit listing of the fault table names exactly the lines the
// probe found stuck: its row is right.
static int table_row_names_them(const BankFault& f, const LineFault& d) {
    return explanation.data.bus.kind == LINES_OK && d.kind == LINES_STUCK && f.and_acc == d.high &&
           (uint8_t)~f.or_acc == d.low;
}

static int own_data_pins(int bank, const BankFault& f) {
    const LineFault& d = chip_data(bank);
    int alone = explanation.data.driving == 1;
    return (d.kind == LINES_STUCK || d.kind == LINES_BRIDGED) &&
           (alone || !table_row_names_them(f, d));
}

static void print_own_data_pins(int bank, const BankFault&) {
    int u = report_u_of(bank);
    printf("  -> ");
    report_line_fault(chip_data(bank));
    printf(" on U%d only", u);
    if (explanation.data.driving == 1)
        printf(", or on the shared data bus (no other bank drives it)");
    printf(".\n     Check those data pins / traces / solder on U%d.\n", u);
}

static int own_address_lines(int bank, const BankFault&) {
    return explanation.address.chip_lines[bank] != 0;
}

static void print_own_address_lines(int bank, const BankFault&) {
    int u = report_u_of(bank);
    printf("  -> ");
    report_address_lines(explanation.address.chip_lines[bank]);
    printf(" on U%d only.\n", u);
    printf("     Check those address pins / traces / solder on U%d, reseat it.\n", u);
}

// ---- The card-wide check, when nothing explains it ------------------------------

static int board_check_only(int bank, const BankFault& f) {
    return f.board_check && !chip_own_fault(bank);
}

static void print_board_check_only(int bank, const BankFault& f) {
    if (f.seen_banks) {
        printf("  -> card-wide check: cells shared with bank(s)");
        report_banks(f.seen_banks, 0);
        printf("\n");
    } else {
        printf("  -> card-wide check: signature bytes read back wrong\n");
    }
    printf("     Check page-register bits, CE decoder, CE of U%d", report_u_of(bank));
    report_banks(f.seen_banks, 1);
    printf(".\n");
}

// ---- The fault table, by the masks -----------------------------------------------

static int floats_high(int, const BankFault& f) { return f.and_acc == 0xFF && f.or_acc == 0xFF; }

static void print_floats_high(int, const BankFault&) {
    printf("  -> reads always 0xFF: bank not driven, bus floats high.\n");
    printf("     Check CE line, chip solder joints, VCC/decoupling.\n");
}

static int held_low(int, const BankFault& f) { return f.and_acc == 0x00 && f.or_acc == 0x00; }

static void print_held_low(int, const BankFault&) {
    printf("  -> reads always 0x00: bus held low / dead bank.\n");
    printf("     Check CE/OE/WE, chip solder, power at this position.\n");
}

static int no_stuck_bit(int, const BankFault& f) { return f.and_acc == 0x00 && f.or_acc == 0xFF; }

static void print_no_stuck_bit(int, const BankFault&) {
    printf("  -> mismatches vary, no stuck bit: likely an address line\n");
    printf("     or marginal contact. Check address pins, reseat chip.\n");
}

// The stuck-bit listing goes by the AND and OR of the bytes read, so a few
// wrong bytes name lines that were never wrong: listed are only the lines
// that were, and only those lines count for the row.
static uint8_t and_wrong(const BankFault& f) { return f.and_acc & f.bad_acc; }
static uint8_t or_wrong(const BankFault& f) { return (uint8_t)(f.or_acc | ~f.bad_acc); }

static int wrong_lines_only(int, const BankFault& f) {
    int healthy_named = and_wrong(f) != f.and_acc || or_wrong(f) != f.or_acc;
    return healthy_named && !(and_wrong(f) == 0x00 && or_wrong(f) == 0xFF);
}

static void print_stuck(uint8_t and_mask, uint8_t or_mask) {
    printf("  -> data bit(s) stuck:");
    report_stuck_bits(and_mask, or_mask);
    printf("     Check those data pins / traces / solder on this chip.\n");
}

static void print_wrong_lines_only(int, const BankFault& f) {
    print_stuck(and_wrong(f), or_wrong(f));
}

static int any_bank(int, const BankFault&) { return 1; }

static void print_stuck_bits(int, const BankFault& f) { print_stuck(f.and_acc, f.or_acc); }

static const BankRow BANK_ROWS[] = {
    {cell_behind, print_cell_behind, 1},
    {hidden_behind_selection, print_hidden_behind_selection, 1},
    {decoded_elsewhere, print_decoded_elsewhere, 0},
    {by_selection, print_by_selection, 1},
    {beyond_shared_lines, print_beyond_shared_lines, 1},
    {on_shared_lines, print_on_shared_lines, 1},
    {came_and_went, print_came_and_went, 1},
    {board_check_only, print_board_check_only, 0},
    {bad_cell, print_bad_cell, 0},
    {drives_one_byte, print_drives_one_byte, 1},
    {own_data_pins, print_own_data_pins, 1},
    {own_address_lines, print_own_address_lines, 1},
    {floats_high, print_floats_high, 1},
    {held_low, print_held_low, 1},
    {no_stuck_bit, print_no_stuck_bit, 0},
    {wrong_lines_only, print_wrong_lines_only, 1},
    {any_bank, print_stuck_bits, 1},
};

static const BankRow* row_of(int bank) {
    const BankFault& f = bank_faults[bank];
    for (const BankRow& row : BANK_ROWS)
        if (row.matches(bank, f)) return &row;
    return nullptr;
}

void report_bank_diagnosis(int bank) {
    const BankRow* row = row_of(bank);
    if (row) row->print(bank, bank_faults[bank]);
}

int report_bank_names_part(int bank) {
    if (!bank_faults[bank].valid) return 0;
    const BankRow* row = row_of(bank);
    return row && row->names_part;
}
