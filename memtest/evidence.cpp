// The probes behind the diagnosis: the pass evidence noted with every wrong
// byte, a data-line probe of every installed bank once a test has failed, a
// probe of the banks the mask calls absent and a second reading of the
// identification registers. Each probe is a handful of bus cycles a bank.
#include "memtest/evidence.h"

#include "memtest/test_state.h"
#include "platform/platform.h"

BankEvidence bank_evidence[BANK_COUNT];
RegistersAgain registers_again;
int16_t evidence_run;
int8_t evidence_pass = PASS_NONE;
uint8_t evidence_counted;

void evidence_reset(void) {
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        bank_evidence[bank] = BankEvidence{};
        bank_evidence[bank].absent_lands = -1;
    }
    registers_again = RegistersAgain{};
    evidence_counted = 0;
    evidence_run = 0;
    evidence_pass = PASS_NONE;
}

static PassEvidence* current_pass(uint16_t bank) {
    if (evidence_pass < 0 || bank >= BANK_COUNT) return 0;
    return &bank_evidence[bank].pass[evidence_pass];
}

void evidence_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read) {
    PassEvidence* p = current_pass(bank);
    if (!p) return;
    uint8_t wrong = (uint8_t)(wrote ^ read);
    if (!p->pages) {
        // The first wrong byte of the pass, and the run it came in.
        BankEvidence& e = bank_evidence[bank];
        if (!e.run) e.run = (uint8_t)evidence_run;
        p->run = (uint8_t)evidence_run;
        p->first_page = (uint8_t)(page % BANK_PAGES);
        p->first_offset = offset;
        p->first_wrote = wrote;
        p->first_read = read;
        p->and_read = read;
        p->and_xor = wrong;
        p->offsets_and = offset;
    }
    p->pages |= 1ul << (page % BANK_PAGES);
    p->and_read &= read;
    p->or_read |= read;
    p->and_xor &= wrong;
    p->or_xor |= wrong;
    p->offsets_and &= offset;
    p->offsets_or |= offset;
}

void evidence_widen(uint16_t bank, FaultGather run, FaultPlaces places) {
    PassEvidence* p = current_pass(bank);
    if (!p || !p->pages) return;
    p->and_read &= (uint8_t) ~(run >> 8);
    p->or_read |= (uint8_t)run;
    p->or_xor |= (uint8_t)(run >> 16);
    p->and_xor &= (uint8_t) ~(run >> 24);
    p->offsets_or |= (uint16_t)(places & FAULT_OFFSET_BITS);
    p->offsets_and &= (uint16_t) ~(places >> 16);
}

void evidence_page(uint16_t bank, int32_t errors) {
    PassEvidence* p = current_pass(bank);
    if (!p) return;
    uint16_t n = (uint16_t)errors;
    if (!p->most_in_page || n < p->fewest_in_page) p->fewest_in_page = n;
    if (n > p->most_in_page) p->most_in_page = n;
}

void evidence_count(uint16_t bank, int32_t errors) {
    PassEvidence* p = current_pass(bank);
    if (p) p->count += errors;
}

enum { PROBE_OFFSET = PAGE_SIZE - 1 };

// Walking one, then walking zero: each line alone high, then alone low.
uint8_t evidence_probe_byte(int i) {
    return i < 8 ? (uint8_t)(1u << i) : (uint8_t) ~(1u << (i - 8));
}

// Right, one byte whatever was written, or wrong some other way, which the
// explanation works out from the bytes kept.
static void classify_data(BankEvidence* e, const uint8_t read[DATA_PROBES]) {
    int right = 1, constant = 1;
    for (int i = 0; i < DATA_PROBES; i++) {
        e->probe_reads[i] = read[i];
        if (read[i] != evidence_probe_byte(i)) right = 0;
        if (read[i] != read[0]) constant = 0;
    }
    e->data_high = read[0];
    e->data_seen = right ? DATA_RIGHT : constant ? DATA_CONSTANT : DATA_WRONG;
}

// A byte written and read back at once reads through whatever cell it went
// to, so a bad address line does not show here; the last byte of the bank's
// last page is far from the cells the fault models of a single cell use.
void test_probe_data_lines(void) {
    uint16_t seg = card_info.frame_seg;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (chip_state[bank] == CHIP_EMPTY) continue;
        card_select_page((uint8_t)(bank * BANK_PAGES + DATA_PROBE_PAGE));
        uint8_t read[DATA_PROBES];
        for (int i = 0; i < DATA_PROBES; i++) {
            plat_poke(seg, PROBE_OFFSET, evidence_probe_byte(i));
            read[i] = plat_peek(seg, PROBE_OFFSET);
        }
        classify_data(&bank_evidence[bank], read);
    }
}

// A bad bank bit or chip enable may have sent the byte to a fitted bank:
// then it is there too. The first such bank, or -1.
static int8_t fitted_bank_holding(uint16_t seg) {
    for (int other = 0; other < BANK_COUNT; other++) {
        if (chip_state[other] == CHIP_EMPTY) continue;
        card_select_page((uint8_t)(other * BANK_PAGES));
        if (plat_peek(seg, 0) == HIDDEN_PROBE_BYTE) return (int8_t)other;
    }
    return -1;
}

int16_t test_probe_hidden_banks(void) {
    uint16_t seg = card_info.frame_seg;
    int16_t answered = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (chip_state[bank] != CHIP_EMPTY) continue;
        BankEvidence& e = bank_evidence[bank];
        card_select_page((uint8_t)(bank * BANK_PAGES));
        plat_poke(seg, 0, HIDDEN_PROBE_BYTE);
        e.absent_byte = plat_peek(seg, 0);
        e.absent_seen = ABSENT_EMPTY;
        if (e.absent_byte == 0xFF) continue;
        answered++;
        if (e.absent_byte != HIDDEN_PROBE_BYTE) {
            e.absent_seen = ABSENT_CONSTANT;
            continue;
        }
        e.absent_lands = fitted_bank_holding(seg);
        if (e.absent_lands >= 0) {
            e.absent_seen = ABSENT_LANDS;
            continue;
        }
        e.absent_seen = ABSENT_HELD;
        e.hidden = 1;
    }
    return answered;
}

int16_t test_reread_registers(void) {
    uint16_t base = card_info.io_base;
    RegistersAgain& r = registers_again;
    r.hw_version = plat_inb((uint16_t)(base + CARD_REG_HW_VERSION));
    r.build_id = plat_inb((uint16_t)(base + CARD_REG_BUILD_ID));
    r.bank_mask = plat_inb((uint16_t)(base + CARD_REG_BANK_MASK));
    r.dip_low = plat_inb((uint16_t)(base + CARD_REG_DIP_LOW)) & 0x0F;
    r.dip_high = plat_inb((uint16_t)(base + CARD_REG_DIP_HIGH)) & 0x03;
    r.read = 1;
    return (int16_t)((r.hw_version != card_info.hw_version) + (r.build_id != card_info.build_id) +
                     (r.bank_mask != card_info.bank_mask) + (r.dip_low != card_info.dip_low) +
                     (r.dip_high != card_info.dip_high));
}
