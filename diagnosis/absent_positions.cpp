// What the positions the bank mask calls absent showed.
#include "diagnosis/absent_positions.h"

#include "card/card.h"
#include "diagnosis/evidence_reading.h"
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

// One chip enabled under every page takes every absent position's byte and
// reads it back through its own pins: the same byte everywhere, not the
// probe's, and not a position that holds the bus.
uint8_t absent_through_pins(int bank, const DataLineFindings& data) {
    const BankEvidence& e = bank_evidence[bank];
    if (e.absent_seen != ABSENT_CONSTANT || absent_reads_empty(bank, data.bus)) return 0;
    for (int other = 0; other < BANK_COUNT; other++) {
        const BankEvidence& o = bank_evidence[other];
        if (o.absent_seen != ABSENT_EMPTY && o.absent_seen != ABSENT_NOT_PROBED &&
            o.absent_byte != e.absent_byte)
            return 0;
    }
    uint8_t chips = 0;
    for (int other = 0; other < BANK_COUNT; other++) {
        const LineFault& pins = data.chip[other];
        if (!diagnosis_fitted(other) || pins.kind != LINES_STUCK) continue;
        if (line_fault_apply(data.bus, line_fault_apply(pins, HIDDEN_PROBE_BYTE)) == e.absent_byte)
            chips |= (uint8_t)(1u << other);
    }
    return chips;
}
