// The data lines: every shared fault of the catalogue that leaves every
// byte read unchanged is tried, and behind it each chip gets the smallest
// remainder that reproduces its probe bytes exactly. The set with the
// fewest faults wins; absent positions that do not read 0xFF through the
// shared lines count as further faults.
#include "diagnosis/data_lines.h"

#include "diagnosis/data_line_catalogue.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

enum { UNEXPLAINED = 100 };

// Whether `chip` behind `bus` gives exactly the bytes the probe read: a
// byte crosses the shared lines on its way to the chip and back.
static int chip_fits(const LineFault& bus, const LineFault& chip, const uint8_t* reads) {
    for (int i = 0; i < DATA_PROBES; i++) {
        uint8_t stored = line_fault_apply(chip, line_fault_apply(bus, evidence_probe_byte(i)));
        if (line_fault_apply(bus, stored) != reads[i]) return 0;
    }
    return 1;
}

// The smallest fault of one chip's pins that, behind `bus`, explains what
// its probe read (none, one byte whatever is written, its own stuck pins);
// LINES_UNCLEAR when none does.
static LineFault chip_remainder(const LineFault& bus, const uint8_t* reads) {
    LineFault f = {LINES_OK, 0, 0, 0, 0, 0};
    if (chip_fits(bus, f, reads)) return f;
    uint8_t all_and = 0xFF, all_or = 0;
    for (int i = 0; i < DATA_PROBES; i++) {
        all_and &= reads[i];
        all_or |= reads[i];
    }
    if (all_and == all_or) {
        // One byte whatever is written: a chip that does not drive (0xFF
        // on the lines), holds them low, or holds them at another byte.
        static const uint8_t DRIVEN[3] = {0xFF, 0x00, 0};
        f.kind = LINES_CONSTANT;
        for (int k = 0; k < 3; k++) {
            f.high = k < 2 ? DRIVEN[k] : all_and;
            if (chip_fits(bus, f, reads)) return f;
        }
    }
    f.kind = LINES_STUCK;
    f.high = all_and;
    f.low = (uint8_t)~all_or;
    if (chip_fits(bus, f, reads)) {
        // Lines the shared fault holds already are not the chip's.
        LineFault own = f;
        own.high &= (uint8_t)~bus.high;
        own.low &= (uint8_t)~bus.low;
        if (bus.kind == LINES_STUCK && chip_fits(bus, own, reads)) return own;
        return f;
    }
    f = LineFault{LINES_UNCLEAR, 0, 0, 0, 0, 0};
    return f;
}

// A bank whose probe counts: probed, and not a bad cell's.
static int probe_counts(int bank, uint8_t cells) {
    return diagnosis_probed(bank) && !((cells >> bank) & 1);
}

// Every byte read crossed the shared lines last, so a fault of theirs
// leaves each one as it is: a line stuck high reads 1 in every byte, two
// bridged lines read alike.
static int bus_left_its_mark(const LineFault& bus, uint8_t cells) {
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (probe_counts(bank, cells))
            for (int i = 0; i < DATA_PROBES; i++)
                if (line_fault_apply(bus, e.probe_reads[i]) != e.probe_reads[i]) return 0;
    }
    return 1;
}

void explain_data_lines(uint8_t cells, DataLineFindings* found) {
    DataLineFindings& x = *found;
    int best_cost = -1, driving = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (probe_counts(bank, cells) && bank_evidence[bank].data_seen != DATA_CONSTANT) driving++;
    for (const LineFault& bus : DATA_LINE_CATALOGUE) {
        if (!bus_left_its_mark(bus, cells)) continue;
        LineFault chips[BANK_COUNT];
        int cost = bus.kind == LINES_OK ? 0 : 1;
        int explains_some = bus.kind == LINES_OK;
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            chips[bank] = LineFault{LINES_OK, 0, 0, 0, 0, 0};
            if (!probe_counts(bank, cells)) continue;
            const uint8_t* reads = bank_evidence[bank].probe_reads;
            chips[bank] = chip_remainder(bus, reads);
            if (chips[bank].kind == LINES_UNCLEAR)
                cost += UNEXPLAINED;
            else if (chips[bank].kind != LINES_OK)
                cost++;
            // A shared fault must show somewhere: the chips it leaves
            // healthy read otherwise than healthy chips would.
            if (chips[bank].kind == LINES_OK && !chip_fits(LineFault{}, LineFault{}, reads))
                explains_some = 1;
        }
        // An absent position reads 0xFF through the shared lines, or the
        // probe's byte where a hidden chip holds it; anything else is one
        // more fault there.
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            const BankEvidence& e = bank_evidence[bank];
            if (e.absent_seen != ABSENT_EMPTY && e.absent_seen != ABSENT_CONSTANT) continue;
            if (e.absent_byte != line_fault_apply(bus, 0xFF)) cost++;
        }
        if (!explains_some) continue;
        if (best_cost >= 0 && cost >= best_cost) continue;
        best_cost = cost;
        x.bus = bus;
        for (int bank = 0; bank < BANK_COUNT; bank++) x.chip[bank] = chips[bank];
    }
    // A shared data-line fault makes only its own lines read wrong: other
    // bits a bank read wrong are that bank's own cells.
    uint8_t bus_lines = x.bus.kind == LINES_STUCK     ? (uint8_t)(x.bus.high | x.bus.low)
                        : x.bus.kind == LINES_BRIDGED ? (uint8_t)((1u << x.bus.a) | (1u << x.bus.b))
                                                      : 0xFF;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!bank_faults[bank].valid || x.chip[bank].kind != LINES_OK) continue;
        uint8_t wrong = 0;
        for (int p = 0; p < PASS_BOARD_CHECK; p++) wrong |= bank_evidence[bank].pass[p].or_xor;
        x.beyond_bus[bank] = (uint8_t)(wrong & ~bus_lines);
    }
    x.driving = (uint8_t)driving;
}
