// The banks whose card-wide check read through a stuck data line.
#include "diagnosis/check_lines.h"

#include "card/card.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

// The line a bank's check bytes read wrong, one way in every wrong byte, as
// a stuck line; LINES_OK when they did not.
static LineFault check_line(int bank) {
    LineFault none = {LINES_OK, 0, 0, 0, 0, 0};
    const BankEvidence& e = bank_evidence[bank];
    const PassEvidence& w = e.pass[PASS_BOARD_CHECK];
    const BankFault& f = bank_faults[bank];
    if (!f.valid || !f.board_check || !w.count || !diagnosis_probed(bank)) return none;
    // The walk after the test read the bank right: it came and went.
    if (e.data_seen != DATA_RIGHT || e.walk_banks || e.walk_lines) return none;
    uint8_t k = w.or_xor;
    if (w.and_xor != k || !k || (k & (k - 1))) return none;
    if ((w.and_read & k) != (w.or_read & k)) return none;
    return LineFault{LINES_STUCK, (uint8_t)(w.and_read & k), (uint8_t)(~w.or_read & k), 0, 0, 0};
}

void explain_check_lines(const DataLineFindings& data, CheckLineFindings* found) {
    found->banks = 0;
    found->lines = LineFault{LINES_OK, 0, 0, 0, 0, 0};
    if (data.bus.kind != LINES_OK) return;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        LineFault line = check_line(bank);
        if (line.kind == LINES_OK) continue;
        // The banks that read the same line the same way; the first names it.
        if (found->banks && (line.high != found->lines.high || line.low != found->lines.low))
            continue;
        found->lines = line;
        found->banks |= (uint8_t)(1u << bank);
    }
}
