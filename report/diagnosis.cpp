// The evidence of all banks put together: a fault every tested bank shows
// lies on the lines they share (the data bus, the frame-offset address
// lines, the page register's outputs), a fault of one bank on its chip or
// its chip enable. Where the evidence fits two parts both are named, the
// likelier first; where it fits none, nothing is guessed.
#include "report/diagnosis.h"

#include "card/card.h"
#include "card/chips.h"
#include "memtest/evidence.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "report/report.h"

enum { CHIP_LINES = 19, FIRST_PAGE_LINE = 14, FIRST_BANK_BIT = 5 };

// What the card-level lines found.
struct CardFindings {
    uint8_t hidden;         // banks the mask hides
    uint8_t dip_wrong;      // switches that disagree (bit n: DIP n + 1)
    int shared_data;        // every answering bank shows the same data-line fault
    uint8_t data_bank;      // one of them, whose evidence describes it
    uint32_t shared_lines;  // every tested bank shows these aliased address lines
    int ce_active;          // the bank whose CE is always active, -1 for none
    uint8_t pair_bits;      // bank-number bits every pair of banks that met differs in
    int pairs;              // the pairs of banks that met in the card-wide check
    int pair_a, pair_b;     // the one pair, when there is only one
    int pair_page_bit;      // a within-bank page bit one of that pair saw aliased, or -1
};

static CardFindings found;

static int bank_tested(int bank) { return chip_state[bank] != CHIP_EMPTY; }

static int u_of(int bank) { return BANK_CHIPS[bank].u_number; }

static int data_faulty(const BankEvidence& e) {
    return e.data_seen == DATA_STUCK || e.data_seen == DATA_BRIDGED || e.data_seen == DATA_UNCLEAR;
}

static int same_data_fault(const BankEvidence& a, const BankEvidence& b) {
    if (a.data_seen != b.data_seen) return 0;
    if (a.data_seen == DATA_STUCK) return a.data_high == b.data_high && a.data_low == b.data_low;
    if (a.data_seen == DATA_BRIDGED)
        return a.bridge_a == b.bridge_a && a.bridge_b == b.bridge_b && a.bridge_or == b.bridge_or;
    return 0;
}

static int count_bits(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) n++;
    return n;
}

static int lowest_bit(uint32_t v) {
    int n = 0;
    while (v && !(v & 1)) {
        v >>= 1;
        n++;
    }
    return n;
}

// A data-line fault on two or more banks that drive the bus, the same on
// each of them: the lines they share.
static void find_shared_data(void) {
    int answering = 0, first = -1, same = 1;
    for (int bank = 0; bank < 8; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (!bank_tested(bank) || e.data_seen == DATA_NOT_PROBED || e.data_seen == DATA_CONSTANT)
            continue;
        answering++;
        if (first < 0)
            first = bank;
        else if (!same_data_fault(e, bank_evidence[first]))
            same = 0;
    }
    found.shared_data = answering >= 2 && same && first >= 0 && data_faulty(bank_evidence[first]) &&
                        bank_evidence[first].data_seen != DATA_UNCLEAR;
    found.data_bank = (uint8_t)(first < 0 ? 0 : first);
}

// The same aliased address lines on every tested bank that answers.
static void find_shared_lines(void) {
    int tested = 0;
    uint32_t lines = 0xFFFFFFFFu;
    for (int bank = 0; bank < 8; bank++) {
        if (!bank_tested(bank) || bank_evidence[bank].data_seen == DATA_CONSTANT) continue;
        tested++;
        if (lines == 0xFFFFFFFFu)
            lines = bank_evidence[bank].alias_lines;
        else if (lines != bank_evidence[bank].alias_lines)
            lines = 0;
    }
    found.shared_lines = tested >= 2 && lines != 0xFFFFFFFFu ? lines : 0;
}

// The banks the card-wide check failed, and whose signatures they read.
// A chip whose CE is always active takes every write: it alone reads
// another bank's signature by itself, while the other banks read their
// own ANDed with that chip's (at least one of them fails so). Otherwise banks that read each
// other's signatures pair up: pairs that all differ in the same bank-number bits point to those
// page-register bits, a single pair to two shorted CEs.
static void find_chip_enables(void) {
    found.ce_active = -1;
    found.pairs = 0;
    found.pair_bits = 0;
    int alone_readers = 0, and_readers = 0, reader = -1;
    for (int bank = 0; bank < 8; bank++) {
        const BankFault& f = bank_faults[bank];
        if (!f.valid || !f.board_check) continue;
        if (bank_evidence[bank].pure_banks) {
            alone_readers++;
            reader = bank;
        } else {
            and_readers++;
        }
    }
    if (alone_readers == 1 && and_readers >= 1) {
        found.ce_active = reader;
        return;
    }
    for (int a = 0; a < 8; a++)
        for (int b = a + 1; b < 8; b++) {
            if (!((bank_evidence[a].pure_banks >> b) & 1) &&
                !((bank_evidence[b].pure_banks >> a) & 1))
                continue;
            found.pairs++;
            found.pair_bits |= (uint8_t)(a ^ b);
            found.pair_a = a;
            found.pair_b = b;
        }
    // A bank bit bridged to a within-bank page bit sends half of one bank's
    // pages to the other and aliases the page bit inside the bank as well.
    found.pair_page_bit = -1;
    if (found.pairs != 1) return;
    uint32_t page_lines =
        (bank_evidence[found.pair_a].alias_lines | bank_evidence[found.pair_b].alias_lines) >>
        FIRST_PAGE_LINE;
    if (count_bits(page_lines) == 1) found.pair_page_bit = lowest_bit(page_lines);
}

void diagnosis_prepare(void) {
    found = CardFindings{};
    for (int bank = 0; bank < 8; bank++)
        if (bank_evidence[bank].hidden) found.hidden |= (uint8_t)(1u << bank);
    found.dip_wrong = card_dip_disagreement();
    find_shared_data();
    find_shared_lines();
    find_chip_enables();
}

// "D3", "D0 and D1 bridged (AND)", ...: the data-line fault of one bank's
// evidence, with no line end.
static void print_data_fault(const BankEvidence& e) {
    if (e.data_seen == DATA_BRIDGED) {
        printf("D%d and D%d bridged (%s)", e.bridge_a, e.bridge_b, e.bridge_or ? "OR" : "AND");
        return;
    }
    const char* sep = "";
    for (int bit = 7; bit >= 0; bit--) {
        if ((e.data_high >> bit) & 1) printf("%sD%d stuck high", sep, bit);
        if ((e.data_low >> bit) & 1) printf("%sD%d stuck low", sep, bit);
        if (((e.data_high | e.data_low) >> bit) & 1) sep = ", ";
    }
}

// "A8 stuck or open", "A0 and A8 bridged": the address lines of an alias.
static void print_lines(uint32_t lines) {
    int first = lowest_bit(lines);
    if (count_bits(lines) == 1) {
        printf("A%d stuck or open", first);
        return;
    }
    if (count_bits(lines) == 2) {
        printf("A%d and A%d bridged", first, lowest_bit(lines & (lines - 1)));
        return;
    }
    printf("address lines");
    for (int n = 0; n < CHIP_LINES; n++)
        if ((lines >> n) & 1) printf(" A%d", n);
    printf(" aliased");
}

static const char* const DIP_NAMES[6] = {"I/O 0x268", "I/O 0x208", "I/O 0x218",
                                         "I/O 0x258", "0xE000",    "0xD000"};

// " (1 error)": the errors a card-level line's finding added to the test's
// total, so that whoever reads the report can add them to the banks'.
static void print_count(long errors) { printf(" (%ld error%s)", errors, errors == 1 ? "" : "s"); }

// The switches that disagree are counted as one error together, on the
// first of their lines.
static void print_dip_lines(void) {
    int counted = 0;
    for (int n = 0; n < 6; n++) {
        if (!((found.dip_wrong >> n) & 1)) continue;
        int on = n < 4 ? (card_info.dip_low >> n) & 1 : (card_info.dip_high >> (n - 4)) & 1;
        if (n < 4)
            printf("Card: DIP %d (%s) is %s, but the card answers at 0x%X", n + 1, DIP_NAMES[n],
                   on ? "on" : "off", card_info.io_base);
        else
            printf("Card: DIP %d (%s) is %s, but the frame answers at 0x%X", n + 1, DIP_NAMES[n],
                   on ? "on" : "off", card_info.frame_seg);
        if (!counted) print_count(DIP_DISAGREEMENT_ERRORS);
        counted = 1;
        printf(".\n");
        printf("      Check DIP %d and its trace to the CPLD.\n", n + 1);
    }
}

static void print_hidden_lines(void) {
    for (int bank = 0; bank < 8; bank++) {
        if (!((found.hidden >> bank) & 1)) continue;
        printf("Card: bank-mask bit %d reads 0, but U%d is fitted: a byte written there held", bank,
               u_of(bank));
        print_count((long)bank_errors[bank]);
        printf(".\n");
        printf("      Check the bank-mask register's bit %d in the CPLD.\n", bank);
    }
}

static void print_shared_lines(void) {
    uint32_t lines = found.shared_lines;
    uint32_t page_lines = lines >> FIRST_PAGE_LINE;
    if (lines && !(lines & ((1u << FIRST_PAGE_LINE) - 1))) {
        int bit = lowest_bit(page_lines);
        if (count_bits(page_lines) == 1)
            printf("Card: page-register bit %d stuck (A%d of every chip).\n", bit,
                   bit + FIRST_PAGE_LINE);
        else
            printf("Card: page-register bits %d and %d bridged (A%d and A%d of every chip).\n", bit,
                   lowest_bit(page_lines & (page_lines - 1)), bit + FIRST_PAGE_LINE,
                   lowest_bit(page_lines & (page_lines - 1)) + FIRST_PAGE_LINE);
        printf("      Check the page register's outputs (CPLD) to the chips.\n");
        return;
    }
    printf("Card: ");
    print_lines(lines);
    printf(" on every bank: the shared address lines, not a chip.\n");
    printf("      Check it from the edge connector to the chips.\n");
}

static void print_chip_enables(void) {
    if (found.ce_active >= 0) {
        printf("Card: CE of U%d always active: U%d took the other banks' bytes.\n",
               u_of(found.ce_active), u_of(found.ce_active));
        printf("      Check the CE decoder output and trace to U%d.\n", u_of(found.ce_active));
        return;
    }
    int bits = count_bits(found.pair_bits);
    int bit = lowest_bit(found.pair_bits) + FIRST_BANK_BIT;
    if (found.pairs >= 2 && bits == 1) {
        printf("Card: page-register bit %d stuck: banks that differ in it answer as one.\n", bit);
        printf("      Check the page register's bit %d (CPLD) and the CE decoder.\n", bit);
    } else if (found.pairs >= 2 && bits == 2) {
        int other = lowest_bit(found.pair_bits & (found.pair_bits - 1)) + FIRST_BANK_BIT;
        printf("Card: page-register bits %d and %d bridged: banks answer as one.\n", bit, other);
        printf("      Check the page register's bits %d and %d (CPLD).\n", bit, other);
    } else if (found.pairs == 1 && bits == 1 && found.pair_page_bit >= 0) {
        printf("Card: page-register bits %d and %d bridged: banks %d and %d answer as one.\n",
               found.pair_page_bit, bit, found.pair_a, found.pair_b);
        printf("      Check the page register's bits %d and %d (CPLD).\n", found.pair_page_bit,
               bit);
    } else if (found.pairs == 1) {
        printf("Card: CE of U%d and CE of U%d shorted", u_of(found.pair_a), u_of(found.pair_b));
        if (bits == 1) printf(", or page-register bit %d stuck", bit);
        printf(".\n      Check the CE traces of U%d and U%d.\n", u_of(found.pair_a),
               u_of(found.pair_b));
    }
}

static int chip_enables_found(void) {
    return found.ce_active >= 0 || found.pairs == 1 ||
           (found.pairs >= 2 && count_bits(found.pair_bits) <= 2);
}

void diagnosis_print_card(void) {
    int any = found.hidden || found.dip_wrong || found.shared_data || found.shared_lines ||
              chip_enables_found();
    if (!any) return;
    print_hidden_lines();
    print_dip_lines();
    if (found.shared_data) {
        printf("Card: ");
        print_data_fault(bank_evidence[found.data_bank]);
        printf(" on every bank: the shared data bus, not a chip.\n");
        printf("      Check it from the edge connector through the CPLD to the chips.\n");
    }
    if (found.shared_lines) print_shared_lines();
    if (chip_enables_found()) print_chip_enables();
    printf("\n");
}

// The stuck-bit listing of the fault table names exactly the lines the
// probe found stuck: its row is right.
static int table_row_matches(const BankFault& f, const BankEvidence& e) {
    return e.data_seen == DATA_STUCK && f.and_acc == e.data_high &&
           (uint8_t)~f.or_acc == e.data_low;
}

// The fault table's stuck-bit listing goes by the AND and OR of the bytes
// read, so a few wrong bytes name lines that were never wrong. Listed are
// only the lines that were.
static int print_wrong_lines_only(const BankFault& f) {
    int table_row_4 = !(f.and_acc == 0xFF && f.or_acc == 0xFF) &&
                      !(f.and_acc == 0x00 && f.or_acc == 0x00) &&
                      !(f.and_acc == 0x00 && f.or_acc == 0xFF);
    uint8_t and_wrong = f.and_acc & f.bad_acc;
    uint8_t or_wrong = (uint8_t)(f.or_acc | ~f.bad_acc);
    int healthy_named = and_wrong != f.and_acc || or_wrong != f.or_acc;
    if (!table_row_4 || !healthy_named || (and_wrong == 0x00 && or_wrong == 0xFF)) return 0;
    printf("  -> data bit(s) stuck:");
    report_stuck_bits(and_wrong, or_wrong);
    printf("     Check those data pins / traces / solder on this chip.\n");
    return 1;
}

int diagnosis_print_bank(int bank, const BankFault& f) {
    const BankEvidence& e = bank_evidence[bank];
    int u = u_of(bank);
    if ((found.shared_data && data_faulty(e)) || (found.shared_lines && e.alias_lines)) {
        printf("  -> the shared lines of the card line above, not this chip.\n");
        return 1;
    }
    if (f.board_check) return 0;
    if (data_faulty(e) && e.data_seen != DATA_UNCLEAR) {
        if (table_row_matches(f, e)) return 0;
        printf("  -> ");
        print_data_fault(e);
        printf(" on U%d only.\n", u);
        printf("     Check those data pins / traces / solder on U%d.\n", u);
        return 1;
    }
    if (e.alias_lines) {
        printf("  -> ");
        print_lines(e.alias_lines);
        printf(" on U%d only.\n", u);
        printf("     Check those address pins / traces / solder on U%d, reseat it.\n", u);
        return 1;
    }
    if (!f.many_cells) {
        printf("  -> one bad cell: page %d  off 0x%04X  bit(s)", f.first_page, f.first_offset);
        for (int bit = 7; bit >= 0; bit--)
            if ((f.bad_acc >> bit) & 1) printf(" D%d", bit);
        printf(".\n     The lines are good: replace U%d.\n", u);
        return 1;
    }
    return print_wrong_lines_only(f);
}
