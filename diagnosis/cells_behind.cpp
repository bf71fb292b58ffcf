// Bad cells behind faults the banks share.
#include "diagnosis/cells_behind.h"

#include "diagnosis/cells.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/bank_tests.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

// Whether the shared faults found make bytes of pass `p` read wrong: a data
// line only where the pattern has it the other way (every line in the
// address-XOR-data pass), an address line (or a page line the bank
// selection aliases in every bank) only in the address-XOR-data pass (a
// fill pass writes the same byte wherever a cycle lands).
static int shared_spoils(const DataLineFindings& data, const AddressFindings& address, int p) {
    if (p == PASS_ADDR_DATA)
        return data.bus.kind != LINES_OK || address.shared_lines || address.selected_lines;
    return data.bus.kind != LINES_OK && line_fault_apply(data.bus, PATTERNS[p]) != PATTERNS[p];
}

static CellBehind cell_of(int bank, const PassEvidence& w) {
    CellBehind c = {(uint8_t)bank, (uint8_t)(bank * BANK_PAGES + w.first_page), w.first_offset,
                    (uint8_t)(w.first_wrote ^ w.first_read)};
    return c;
}

// The bank's own cells behind the shared lines, or behind a page-register
// fault that makes two of the bank's pages one cell (which, like an address
// line, spoils only the address-XOR-data pass): the first pass they cannot
// spoil that went wrong, when all such passes hold few wrong bytes.
static int behind_shared_lines(int bank, const DataLineFindings& data,
                               const AddressFindings& address, int aliased_by_selection,
                               CellBehind* cell) {
    if (data.bus.kind == LINES_OK && !address.shared_lines && !address.selected_lines &&
        !aliased_by_selection)
        return 0;
    if (data.chip[bank].kind != LINES_OK || address.chip_lines[bank]) return 0;
    const BankEvidence& e = bank_evidence[bank];
    int first = -1;
    int32_t own = 0;
    for (int p = 0; p < PASS_BOARD_CHECK; p++) {
        if (!e.pass[p].count || shared_spoils(data, address, p) ||
            (aliased_by_selection && p == PASS_ADDR_DATA))
            continue;
        if (first < 0) first = p;
        own += e.pass[p].count;
    }
    if (first < 0 || own >= LINE_FAULT_ERRORS) return 0;
    *cell = cell_of(bank, e.pass[first]);
    return 1;
}

void explain_cells_behind(const DataLineFindings& data, const SelectFindings& select,
                          const ElsewhereFindings& elsewhere, const AddressFindings& address,
                          uint8_t cells, CellsBehindFindings* found) {
    found->banks = 0;
    int active = select_always_active_chip(select);
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankFault& f = bank_faults[bank];
        if (!f.valid || f.board_check) continue;
        CellBehind cell;
        if ((cells >> bank) & 1) {
            // Only a bank the selection reaches: elsewhere the bad cell is
            // the bank's own, as the report says anyway.
            if (!select.choices || !((select.choice[0].touched >> bank) & 1)) continue;
            int p = 0;
            while (p < PASS_BOARD_CHECK && !bank_evidence[bank].pass[p].count) p++;
            if (p == PASS_BOARD_CHECK) continue;
            cell = cell_of(bank, bank_evidence[bank].pass[p]);
        } else if (!behind_shared_lines(bank, data, address, (elsewhere.own_wrong >> bank) & 1,
                                        &cell)) {
            continue;
        } else if ((elsewhere.own_wrong >> bank) & 1) {
            // The page the test read it under is one cell with the page the
            // page register passes on: the cell is there.
            uint8_t decoded = select_decode_page(select.choice[0], cell.page);
            cell.page = (uint8_t)(bank * BANK_PAGES + decoded % BANK_PAGES);
        }
        found->cell[bank] = cell;
        found->banks |= (uint8_t)(1u << bank);
    }
    // Behind a chip enable always active, one place in every bank is that
    // chip's cell.
    if (active < 0) return;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!((found->banks >> bank) & 1) || bank == active) continue;
        CellBehind& c = found->cell[bank];
        for (int other = 0; other < BANK_COUNT; other++) {
            const CellBehind& d = found->cell[other];
            if (other == bank || !((found->banks >> other) & 1)) continue;
            if (d.page % BANK_PAGES != c.page % BANK_PAGES || d.offset != c.offset) continue;
            c.chip = (uint8_t)active;
            c.page = (uint8_t)(active * BANK_PAGES + c.page % BANK_PAGES);
        }
    }
}
