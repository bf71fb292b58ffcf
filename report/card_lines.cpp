// The card-level lines: hidden and answering absent positions, registers
// that changed, DIP switches, the shared data and address lines and the
// bank selection, each as the explanation found it.
#include "report/card_lines.h"

#include "card/card.h"
#include "card/dip_switches.h"
#include "diagnosis/absent_positions.h"
#include "diagnosis/explanation.h"
#include "memtest/evidence.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "report/report_words.h"

// How many card-level lines were printed, for the empty line after them.
static int card_lines_printed;

static void start_card_line(void) {
    printf("Card: ");
    card_lines_printed++;
}

// The switches that disagree are counted as one error together, on the
// first of their lines.
static void print_dip_lines(void) {
    int counted = 0;
    for (int n = 0; n < DIP_SWITCHES; n++) {
        if (!((explanation.dip_wrong >> n) & 1)) continue;
        int on = n < 4 ? (card_info.dip_low >> n) & 1 : (card_info.dip_high >> (n - 4)) & 1;
        start_card_line();
        if (n < 4)
            printf("DIP %d (%s) is %s, but the card answers at 0x%X", n + 1, DIP_SWITCH_LABELS[n],
                   on ? "on" : "off", card_info.io_base);
        else
            printf("DIP %d (%s) is %s, but the frame answers at 0x%X", n + 1, DIP_SWITCH_LABELS[n],
                   on ? "on" : "off", card_info.frame_seg);
        if (!counted) report_count(DIP_DISAGREEMENT_ERRORS);
        counted = 1;
        printf(".\n");
        printf("      Check DIP %d and its trace to the CPLD.\n", n + 1);
    }
}

static void print_hidden_lines(void) {
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!((explanation.hidden >> bank) & 1)) continue;
        start_card_line();
        printf("bank-mask bit %d reads 0, but U%d is fitted: a byte written there held", bank,
               report_u_of(bank));
        report_count((long)bank_errors[bank]);
        printf(".\n");
        printf("      Check the bank-mask register's bit %d in the CPLD.\n", bank);
    }
}

// An absent position that holds the bus, or whose byte held in a fitted
// bank when no bank-selection fault explains that.
static void print_absent_lines(void) {
    int counted = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!((explanation.absent_answers >> bank) & 1)) continue;
        const BankEvidence& e = bank_evidence[bank];
        if ((e.absent_seen == ABSENT_LANDS || absent_through_pins(bank, explanation.data)) &&
            explanation.select.choices)
            continue;
        start_card_line();
        if (e.absent_seen == ABSENT_CONSTANT)
            printf(
                "bank-mask bit %d reads 0, but under page %d the bus reads 0x%02X: U%d's "
                "position holds it",
                bank, bank * BANK_PAGES, e.absent_byte, report_u_of(bank));
        else
            printf("a byte written under page %d (bank %d, absent) held in bank %d's cells",
                   bank * BANK_PAGES, bank, e.absent_lands);
        if (!counted && (evidence_counted & COUNTED_ABSENT)) report_count(ABSENT_ANSWERS_ERRORS);
        counted = 1;
        printf(".\n");
        if (e.absent_seen == ABSENT_CONSTANT)
            printf("      Check the bank-mask register's bit %d and U%d's position.\n", bank,
                   report_u_of(bank));
        else
            printf("      Check the page register's bank bits and the CE decoder.\n");
    }
}

// One bit of an identification register that reads otherwise after the
// test than at identification: it changed while the card was tested.
static void print_changed_bit(int reg, int bit, int after, int* counted) {
    start_card_line();
    if (reg == 2)
        printf("bank-mask bit %d reads %d after the test, %d at the start", bit, after, !after);
    else if (reg >= 3) {
        int n = bit + (reg == 4 ? 4 : 0);
        printf("DIP %d (%s) is %s after the test, %s at the start", n + 1, DIP_SWITCH_LABELS[n],
               after ? "on" : "off", after ? "off" : "on");
    } else
        printf("%s bit %d reads %d after the test, %d at the start",
               reg == 0 ? "hardware-version" : "BUILD_ID", bit, after, !after);
    printf(": it changed during the test");
    if (!*counted && (evidence_counted & COUNTED_REGISTERS)) report_count(REGISTER_CHANGE_ERRORS);
    *counted = 1;
    printf(".\n");
    if (reg == 2)
        printf("      Check the bank-mask register's bit %d in the CPLD.\n", bit);
    else if (reg >= 3)
        printf("      Check DIP %d and its trace to the CPLD.\n", bit + 1 + (reg == 4 ? 4 : 0));
    else
        printf("      Check the %s register's bit %d in the CPLD.\n",
               reg == 0 ? "hardware-version" : "BUILD_ID", bit);
}

static void print_register_lines(void) {
    const RegistersAgain& r = registers_again;
    if (!r.read) return;
    const uint8_t before[5] = {card_info.hw_version, card_info.build_id, card_info.bank_mask,
                               card_info.dip_low, card_info.dip_high};
    const uint8_t after[5] = {r.hw_version, r.build_id, r.bank_mask, r.dip_low, r.dip_high};
    int counted = 0;
    for (int reg = 0; reg < 5; reg++)
        for (int bit = 0; bit < 8; bit++)
            if (((before[reg] ^ after[reg]) >> bit) & 1)
                print_changed_bit(reg, bit, (after[reg] >> bit) & 1, &counted);
}

static void print_data_bus(void) {
    const Explanation& x = explanation;
    if (x.data.bus.kind == LINES_OK) return;
    start_card_line();
    report_line_fault(x.data.bus);
    printf(" on every bank: the shared data bus, not a chip.\n");
    printf("      Check it from the edge connector through the CPLD to the chips.\n");
}

// A shared data line that came and went, seen by the banks read while it
// lasted.
static void print_window_bus(void) {
    const WindowFindings& w = explanation.windows;
    if (!w.shared_banks) return;
    int bank = report_lowest_bit(w.shared_banks);
    int alone = report_bit_count(w.shared_banks) == 1;
    const WindowFinding& f = w.bank[bank];
    start_card_line();
    printf("intermittent: ");
    report_line_fault(f.lines);
    printf(" on the shared data bus");
    if (alone) {
        printf(", or on U%d only (no other bank was read while it lasted)", report_u_of(bank));
    } else {
        printf(" (banks");
        report_banks(w.shared_banks, 0);
        printf(" read it)");
    }
    printf("; ");
    report_window(bank, f);
    printf(".\n");
    printf("      Check it from the edge connector through the CPLD to the chips");
    if (alone) printf(", then U%d's pins", report_u_of(bank));
    printf(".\n");
}

// Address lines every chip shares that came and went while the card-wide
// check ran, seen by the banks read meanwhile.
static void print_window_address(void) {
    const WindowFindings& w = explanation.windows;
    if (!w.shared_address_banks) return;
    int bank = report_lowest_bit(w.shared_address_banks);
    const WindowFinding& f = w.bank[bank];
    start_card_line();
    printf("intermittent: ");
    if (f.kind == WINDOW_PAGE_LINE)
        printf("page-register bit %d stuck (A%d of every chip)", f.line - CHIP_FIRST_PAGE_LINE,
               f.line);
    else if (f.kind == WINDOW_ADDRESS_LINE)
        printf("A%d stuck or open on every bank read while it lasted", f.line);
    else if (f.other < 0)
        printf("A%d bridged to another address line on every bank read while it lasted", f.line);
    else
        printf("A%d and A%d bridged on every bank read while it lasted", f.line, f.other);
    printf(" (banks");
    report_banks(w.shared_address_banks, 0);
    printf("): the shared address lines; ");
    report_window(bank, f);
    printf(".\n      Check them from the edge connector to the chips.\n");
}

static void print_shared_lines(void) {
    uint32_t lines = explanation.address.shared_lines;
    if (!lines) return;
    uint32_t page_lines = lines >> CHIP_FIRST_PAGE_LINE;
    if (!(lines & ((1u << CHIP_FIRST_PAGE_LINE) - 1))) {
        int bit = report_lowest_bit(page_lines);
        int other = report_lowest_bit(page_lines & (page_lines - 1));
        start_card_line();
        if (report_bit_count(page_lines) == 1)
            printf("page-register bit %d stuck (A%d of every chip).\n", bit,
                   bit + CHIP_FIRST_PAGE_LINE);
        else
            printf("page-register bits %d and %d bridged (A%d and A%d of every chip).\n", bit,
                   other, bit + CHIP_FIRST_PAGE_LINE, other + CHIP_FIRST_PAGE_LINE);
        printf("      Check the page register's outputs (CPLD) to the chips.\n");
        return;
    }
    start_card_line();
    report_address_lines(lines);
    printf(" on every bank: the shared address lines, not a chip.\n");
    printf("      Check it from the edge connector to the chips.\n");
}

// The banks of a choice that meet another: "banks 0 and 1", for a bridge
// of a within-bank bit and a bank bit.
static uint8_t touched_banks(const SelectChoice& c) { return c.touched; }

// The numbers a bank-selection fault's words take: banks as their chips.
static int select_number(const SelectFault& f, int second) {
    const SelectKindWords& w = SELECT_WORDS[f.kind];
    int n = second && w.parts > 1 ? f.b : f.a;
    return w.banks ? report_u_of(n) : n;
}

// One bank-selection fault in words, no line end.
static void print_select_fault(const SelectFault& f, const SelectChoice& c, int alone) {
    printf(SELECT_WORDS[f.kind].fault, select_number(f, 0), select_number(f, 1));
    if (!alone) return;
    switch (f.kind) {
        case SELECT_PAGE_BIT:
            if (!c.touched && !c.floats)
                printf(": the pages of absent banks reach fitted ones");
            else if (c.floats && !(c.touched & ~c.floats))
                printf(": banks with it %s decode to empty positions", f.high ? "clear" : "set");
            else
                printf(": banks that differ in it answer as one");
            break;
        case SELECT_PAGE_BRIDGE:
            if (f.a < PAGE_REG_FIRST_BANK_BIT && report_bit_count(touched_banks(c)) == 2) {
                int a = report_lowest_bit(c.touched);
                printf(": banks %d and %d answer as one", a,
                       report_lowest_bit(c.touched & (c.touched - 1)));
            } else {
                printf(": banks answer as one");
            }
            break;
    }
}

static void print_select_check(const SelectFault& f) {
    printf(SELECT_WORDS[f.kind].check, select_number(f, 0), select_number(f, 1));
}

// Two choices name the same part when they differ only in the direction a
// page bit is stuck in: the report names it once.
static int same_parts(const SelectChoice& a, const SelectChoice& b) {
    if (a.faults != b.faults) return 0;
    for (int i = 0; i < a.faults; i++) {
        const SelectFault &f = a.fault[i], &g = b.fault[i];
        if (f.kind != g.kind || f.a != g.a || f.b != g.b) return 0;
        if (f.kind != SELECT_PAGE_BIT && f.high != g.high) return 0;
    }
    return 1;
}

// The likeliest choice, one line per fault; the other choices of the same
// size follow the first line as alternatives.
static void print_selection(void) {
    const Explanation& x = explanation;
    if (!x.select.choices) return;
    const SelectChoice& best = x.select.choice[0];
    for (int i = 0; i < best.faults; i++) {
        start_card_line();
        if (x.select.came_and_went) printf("intermittent: ");
        int alone = best.faults == 1;
        for (int k = 1; k < x.select.choices; k++)
            if (!same_parts(x.select.choice[0], x.select.choice[k])) alone = 0;
        print_select_fault(best.fault[i], best, alone);
        // Other sets of one fault each are named as well; of two, only the
        // likelier.
        if (i == 0 && best.faults == 1)
            for (int k = 1; k < x.select.choices; k++) {
                int repeat = 0;
                for (int j = 0; j < k; j++)
                    if (same_parts(x.select.choice[j], x.select.choice[k])) repeat = 1;
                if (repeat) continue;
                for (int j = 0; j < x.select.choice[k].faults; j++) {
                    printf(j == 0 ? ", or " : " and ");
                    print_select_fault(x.select.choice[k].fault[j], x.select.choice[k], 0);
                }
            }
        if (x.select.came_and_went)
            printf("; in run %d, card-wide check; the walk after the test found it gone",
                   x.select.run);
        printf(".\n");
        print_select_check(best.fault[i]);
    }
}

void report_card_lines(void) {
    card_lines_printed = 0;
    print_hidden_lines();
    print_absent_lines();
    print_register_lines();
    print_dip_lines();
    print_data_bus();
    print_window_bus();
    print_window_address();
    print_shared_lines();
    print_selection();
    if (card_lines_printed) printf("\n");
}
