// The banks whose faults came and went.
#include "diagnosis/windows.h"

#include "diagnosis/evidence_reading.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"

uint8_t explain_windows(const DataLineFindings& data, const SelectFindings& select,
                        const AddressFindings& address, uint8_t cells) {
    uint8_t intermittent = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        const BankEvidence& e = bank_evidence[bank];
        if (!bank_faults[bank].valid || !diagnosis_probed(bank)) continue;
        if ((cells >> bank) & 1) continue;
        // A bank the card-wide check failed while no fault of the card
        // explains it, whose check bytes read one byte whatever was written,
        // did not drive (or held the bus) while the check ran.
        if (bank_faults[bank].board_check) {
            const PassEvidence& w = e.pass[PASS_BOARD_CHECK];
            int one_byte =
                w.count && w.and_read == w.or_read && (w.and_read == 0x00 || w.and_read == 0xFF);
            if (select.choices || !one_byte) continue;
        }
        int lines_good = e.data_seen == DATA_RIGHT && !address.chip_lines[bank] &&
                         data.bus.kind == LINES_OK && !address.shared_lines;
        if (lines_good) intermittent |= (uint8_t)(1u << bank);
    }
    return intermittent;
}
