// The detailed fault report: card identity, one block per bank with a
// recorded fault (first fault, masks, diagnosis), then the closing note.
#include "report/report.h"

#include "card/card.h"
#include "card/chips.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "report/diagnosis.h"

void report_stuck_bits(uint8_t and_mask, uint8_t or_mask) {
    for (int bit = 7; bit >= 0; bit--) {
        if ((and_mask >> bit) & 1)
            printf(" D%d=stuck-high", bit);
        else if (!((or_mask >> bit) & 1))
            printf(" D%d=stuck-low", bit);
    }
    printf("\n");
}

// Errors that only the card-wide check saw: this bank passed its own tests,
// so its chip works; the bytes of another bank met it in its cells.
static void print_board_diagnosis(int bank, const BankFault& f) {
    if (f.board_banks) {
        printf("  -> card-wide check: cells shared with bank(s)");
        for (int other = 0; other < 8; other++)
            if ((f.board_banks >> other) & 1) printf(" %d", other);
        printf("\n");
    } else {
        printf("  -> card-wide check: signature bytes read back wrong\n");
    }
    printf("     Check page-register bits, CE decoder, CE of U%d", BANK_CHIPS[bank].u_number);
    for (int other = 0; other < 8; other++)
        if ((f.board_banks >> other) & 1) printf(" U%d", BANK_CHIPS[other].u_number);
    printf(".\n");
}

static void print_diagnosis(int bank, const BankFault& f) {
    if (diagnosis_print_bank(bank, f)) return;
    if (f.board_check) {
        print_board_diagnosis(bank, f);
    } else if (f.and_acc == 0xFF && f.or_acc == 0xFF) {
        printf("  -> reads always 0xFF: bank not driven, bus floats high.\n");
        printf("     Check CE line, chip solder joints, VCC/decoupling.\n");
    } else if (f.and_acc == 0x00 && f.or_acc == 0x00) {
        printf("  -> reads always 0x00: bus held low / dead bank.\n");
        printf("     Check CE/OE/WE, chip solder, power at this position.\n");
    } else if (f.and_acc == 0x00 && f.or_acc == 0xFF) {
        printf("  -> mismatches vary, no stuck bit: likely an address line\n");
        printf("     or marginal contact. Check address pins, reseat chip.\n");
    } else {
        printf("  -> data bit(s) stuck:");
        report_stuck_bits(f.and_acc, f.or_acc);
        printf("     Check those data pins / traces / solder on this chip.\n");
    }
}

void report_print(void) {
    printf("BANKTEST - detailed fault report\n");
    printf("Card 0x%X   HW v%d.%d   FW v%d.%d\n\n", card_info.io_base, card_info.hw_version >> 4,
           card_info.hw_version & 0x0F, card_info.build_id >> 4, card_info.build_id & 0x0F);
    diagnosis_prepare();
    diagnosis_print_card();
    int any = 0;
    for (int bank = 0; bank < 8; bank++) {
        const BankFault& f = bank_faults[bank];
        if (!f.valid) continue;
        any = 1;
        // Bank n  Un  size : errors
        printf("Bank %d  U%d  %s : %ld errors\n", bank, BANK_CHIPS[bank].u_number,
               BANK_CHIPS[bank].size_label, (long)bank_errors[bank]);
        printf(
            "  first: page %d  off 0x%04X  wrote 0x%02X  read 0x%02X   "
            "(AND=0x%02X OR=0x%02X bad=0x%02X)\n",
            f.first_page, f.first_offset, f.first_wrote, f.first_read, f.and_acc, f.or_acc,
            f.bad_acc);
        print_diagnosis(bank, f);
        printf("\n");
    }
    if (!any) return;
    printf("Note: all banks share A/D/OE/WE; only CE is per-bank.\n");
    printf("A whole-bank failure points to that chip / its CE / solder /\n");
    printf("power - not slow RAM. Swap a suspect chip into a known-good\n");
    printf("bank: if the fault follows the chip it is the chip, if it\n");
    printf("stays at the position it is the board at that bank.\n");
}
