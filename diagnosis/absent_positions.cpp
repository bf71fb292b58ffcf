// What the positions the bank mask calls absent showed.
#include "diagnosis/absent_positions.h"

#include "card/card.h"
#include "memtest/evidence.h"

uint8_t explain_hidden(void) {
    uint8_t banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank_evidence[bank].hidden) banks |= (uint8_t)(1u << bank);
    return banks;
}

// Nothing answering there reads as 0xFF through the shared lines.
int absent_reads_empty(int bank, const LineFault& bus) {
    return bank_evidence[bank].absent_byte == line_fault_apply(bus, 0xFF);
}

uint8_t explain_absent_answers(const LineFault& bus) {
    uint8_t banks = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (e.absent_seen == ABSENT_LANDS ||
            (e.absent_seen == ABSENT_CONSTANT && !absent_reads_empty(bank, bus)))
            banks |= (uint8_t)(1u << bank);
    }
    return banks;
}
