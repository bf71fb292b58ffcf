// The banks whose card-wide check read through a stuck data line.
#include "diagnosis/check_lines.h"

#include "card/card.h"
#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

// The line a bank's check bytes read wrong, one way in every wrong byte, as
// a stuck line, or the two lines they read alike; LINES_OK when they did
// not.
static LineFault check_line(int bank) {
    LineFault none = {LINES_OK, 0, 0, 0, 0, 0};
    const BankEvidence& e = bank_evidence[bank];
    const PassEvidence& w = e.pass[PASS_BOARD_CHECK];
    const BankFault& f = bank_faults[bank];
    if (!f.valid || !f.board_check || !w.count || !diagnosis_probed(bank)) return none;
    // The walk after the test read the bank right: it came and went.
    if (e.data_seen != DATA_RIGHT || e.walk_banks || e.walk_lines) return none;
    uint8_t k = w.or_xor;
    if (!k) return none;
    if (w.and_xor == k && !(k & (k - 1))) {
        // One line, the same way in every wrong byte.
        if ((w.and_read & k) != (w.or_read & k)) return none;
        return LineFault{
            LINES_STUCK, (uint8_t)(w.and_read & k), (uint8_t)(~w.or_read & k), 0, 0, 0};
    }
    // Two lines bridged: one of them wrong in every wrong byte, both read 0
    // (AND) or both 1 (OR).
    uint8_t rest = (uint8_t)(k & (k - 1));
    if (!rest || (rest & (rest - 1))) return none;
    int wired_or = (w.and_read & k) == k;
    if (!wired_or && (w.or_read & k)) return none;
    int a = 0;
    while (!((k >> a) & 1)) a++;
    int b = a + 1;
    while (!((k >> b) & 1)) b++;
    return LineFault{LINES_BRIDGED, 0, 0, (uint8_t)a, (uint8_t)b, (uint8_t)wired_or};
}

void explain_check_lines(const DataLineFindings& data, CheckLineFindings* found) {
    found->banks = 0;
    found->lines = LineFault{LINES_OK, 0, 0, 0, 0, 0};
    if (data.bus.kind != LINES_OK) return;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        LineFault line = check_line(bank);
        if (line.kind == LINES_OK) continue;
        // The banks that read the same line the same way; the first names it.
        const LineFault& first = found->lines;
        if (found->banks &&
            (line.kind != first.kind || line.high != first.high || line.low != first.low ||
             line.a != first.a || line.b != first.b || line.wired_or != first.wired_or))
            continue;
        found->lines = line;
        found->banks |= (uint8_t)(1u << bank);
    }
}
