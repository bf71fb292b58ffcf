// The banks whose wrong bytes are a bad cell's.
#include "diagnosis/cells.h"

#include "card/card.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/fault.h"

static int too_few_errors(int bank) {
    const BankFault& f = bank_faults[bank];
    if (!f.valid || f.board_check) return 0;
    int32_t errors = diagnosis_own_errors(bank);
    return !f.other_cells || (errors > 0 && errors < LINE_FAULT_ERRORS);
}

uint8_t explain_cells(void) {
    uint8_t banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (too_few_errors(bank)) banks |= (uint8_t)(1u << bank);
    return banks;
}
