// Which chips each bank's pages reach under the bank-selection fault found,
// and whether every wrong byte of the bank's own tests lay in pages that
// reached other chips only, or no chip.
#include "diagnosis/decoded_elsewhere.h"

#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

static uint8_t fitted_chips(void) {
    uint8_t fitted = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (diagnosis_fitted(bank) || bank_evidence[bank].hidden) fitted |= (uint8_t)(1u << bank);
    return fitted;
}

void explain_decoded_elsewhere(const SelectFindings& select, ElsewhereFindings* found) {
    ElsewhereFindings& x = *found;
    x = ElsewhereFindings{};
    if (!select.choices) return;
    const SelectChoice& c = select.choice[0];
    uint8_t fitted = fitted_chips();
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!diagnosis_fitted(bank)) continue;
        uint8_t me = (uint8_t)(1u << bank);
        for (int page = 0; page < BANK_PAGES; page++) {
            uint8_t decoded = select_decode_page(c, (uint8_t)(bank * BANK_PAGES + page));
            uint8_t chips = select_enabled_chips(c, decoded, fitted);
            if (chips & me) {
                x.own_pages[bank] |= 1u << page;
            } else if (chips) {
                x.sent_pages[bank] |= 1u << page;
                x.chips[bank] |= chips;
            } else {
                x.empty_pages[bank] |= 1u << page;
            }
        }
        if (!bank_faults[bank].valid) continue;
        uint32_t wrong = diagnosis_wrong_pages(bank);
        if (wrong && !(wrong & ~x.empty_pages[bank])) x.floating |= me;
        if (select_page_register_only(c) &&
            (wrong & x.own_pages[bank] & ~select_wrong_pages(c, bank, fitted)))
            x.own_wrong |= me;
        if (!x.sent_pages[bank]) continue;
        // Never reached, its own chip stands untested whatever the bank
        // read; reached in some pages, the bank's wrong bytes are other
        // chips' only where they all lay in the pages sent to them.
        if (!x.own_pages[bank] || (wrong && !(wrong & ~x.sent_pages[bank]))) x.banks |= me;
    }
}
