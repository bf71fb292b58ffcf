// The address lines the card-wide walk saw aliased: shared where every bank
// that drives the bus saw them, else each chip's own.
#include "diagnosis/address_lines.h"

#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

static const uint32_t OFFSET_LINES = (1u << CHIP_FIRST_PAGE_LINE) - 1;

// Whether the other banks read the chip whose enable is always active
// through their own good chips: the two drive the bus together, so a byte
// the active chip's alias spoils reads right wherever the bank's own chip
// holds the bits it lost, and the other banks' address-XOR-data passes go
// wrong in fewer bytes than its own (through a shared line every chip's
// alias spoils them alike).
static int others_read_through(int active) {
    int32_t own = bank_evidence[active].pass[PASS_ADDR_DATA].count;
    if (!own) return 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank != active && diagnosis_fitted(bank) && bank_faults[bank].valid &&
            bank_evidence[bank].pass[PASS_ADDR_DATA].count >= own)
            return 0;
    return 1;
}

void explain_address_lines(const DataLineFindings& data, const SelectFindings& select,
                           uint8_t cells, AddressFindings* found) {
    AddressFindings& x = *found;
    // Through bad shared data lines every walk byte reads wrong: what
    // looks like an alias there is the data lines.
    if (data.bus.kind != LINES_OK) return;
    uint32_t shared = 0xFFFFFFFFu, selected = 0xFFFFFFFFu;
    int banks = 0;
    for (int pass = 0; pass < 2 && banks < 2; pass++) {
        // Banks whose own data lines are good read the walk right; when
        // fewer than two are, every bank that drives the bus counts.
        shared = selected = 0xFFFFFFFFu;
        banks = 0;
        for (int bank = 0; bank < BANK_COUNT; bank++) {
            if (!diagnosis_probed(bank) || bank_evidence[bank].data_seen == DATA_CONSTANT) continue;
            if (pass == 0 && data.chip[bank].kind != LINES_OK) continue;
            if ((cells >> bank) & 1) continue;
            shared &= bank_evidence[bank].walk_lines;
            selected &= select.choices ? select.choice[0].alias[bank] : 0;
            banks++;
        }
    }
    // Page lines the bank selection makes one cell in every such bank are
    // its doing (a bank bit bridged with a page bit, the bank bit the same
    // in every fitted bank), not a second fault.
    x.selected_lines = banks >= 2 ? shared & selected : 0;
    x.shared_lines = banks >= 2 ? shared & ~selected : 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        x.chip_lines[bank] = 0;
        // A chip whose own data lines are bad reads every walk byte wrong:
        // what looks like an alias there is its data lines.
        if (!diagnosis_probed(bank) || ((cells >> bank) & 1) || data.chip[bank].kind != LINES_OK)
            continue;
        // A bank that passed its own tests and failed only the card-wide
        // check met another bank's bytes, unless no fault of the bank
        // selection explains that and the walk after the test found its
        // offset lines aliased: a fault of its own that came after its tests.
        uint32_t lines = bank_evidence[bank].walk_lines & ~x.shared_lines;
        if (bank_faults[bank].valid && bank_faults[bank].board_check)
            lines = !select.choices && (lines & OFFSET_LINES) ? lines : 0;
        x.chip_lines[bank] = lines;
        if (select.choices) x.chip_lines[bank] &= ~select.choice[0].alias[bank];
    }
    // Behind a chip enable always active every bank's cycles reach that
    // chip too: its own address lines alias in every bank, which is one
    // fault of that chip, not one of each bank nor of the shared lines.
    int active = select_always_active_chip(select);
    if (active < 0 || !diagnosis_probed(active) || !others_read_through(active)) return;
    if (!x.chip_lines[active]) {
        x.chip_lines[active] = x.shared_lines;
        x.shared_lines = 0;
    }
    if (!x.chip_lines[active]) return;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (bank != active) x.chip_lines[bank] = 0;
}
