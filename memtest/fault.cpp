// The per-bank fault records: first mismatch and accumulated bit masks.
#include "memtest/fault.h"

#include "memtest/evidence.h"

void fault_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read) {
    evidence_note(bank, page, offset, wrote, read);
    BankFault& f = bank_faults[bank];
    if (!f.valid) {
        f.valid = 1;
        f.first_page = page;
        f.first_offset = offset;
        f.first_wrote = wrote;
        f.first_read = read;
        f.and_acc = read;
        f.or_acc = read;
        f.bad_acc = wrote ^ read;
        f.board_check = 0;
        f.seen_banks = 0;
        f.other_cells = 0;
        return;
    }
    if (page != f.first_page || offset != f.first_offset) f.other_cells = 1;
    f.and_acc &= read;
    f.or_acc |= read;
    f.bad_acc |= read ^ wrote;
}

void fault_note_board(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read,
                      uint8_t seen) {
    fault_note(bank, page, offset, wrote, read);
    BankFault& f = bank_faults[bank];
    f.board_check = 1;
    f.seen_banks |= seen;
}

void fault_widen(uint16_t bank, FaultGather run, FaultPlaces places) {
    evidence_widen(bank, run, places);
    BankFault& f = bank_faults[bank];
    f.other_cells = 1;  // the run's bytes lie after the first wrong one of its page
    f.and_acc &= (uint8_t) ~(run >> 8);
    f.or_acc |= (uint8_t)run;
    f.bad_acc |= (uint8_t)(run >> 16);
}
