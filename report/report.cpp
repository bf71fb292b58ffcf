// The detailed fault report: card identity, one block per bank with a
// recorded fault (first fault, masks, diagnosis), then the closing note.
#include "report/report.h"

#include "card/card.h"
#include "card/chips.h"
#include "diagnosis/explanation.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "report/bank_rows.h"
#include "report/card_lines.h"
#include "report/thorough.h"

void report_print(void) {
    printf("BANKTEST - detailed fault report\n");
    printf("Card 0x%X   HW v%d.%d   FW v%d.%d\n\n", card_info.io_base, card_info.hw_version >> 4,
           card_info.hw_version & 0x0F, card_info.build_id >> 4, card_info.build_id & 0x0F);
    explain_evidence();
    report_card_lines();
    int any = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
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
        report_bank_diagnosis(bank);
        printf("\n");
    }
    report_print_thorough();
    if (!any) return;
    printf("Note: all banks share A/D/OE/WE; only CE is per-bank.\n");
    printf("A whole-bank failure points to that chip / its CE / solder /\n");
    printf("power - not slow RAM. Swap a suspect chip into a known-good\n");
    printf("bank: if the fault follows the chip it is the chip, if it\n");
    printf("stays at the position it is the board at that bank.\n");
}
