// The probes behind the diagnosis: a data-line probe of every installed bank
// once a test has failed, and a probe of the banks the mask calls absent.
// Each is a handful of bus cycles a bank.
#include "memtest/evidence.h"

#include "card/card.h"
#include "memtest/test_state.h"
#include "platform/platform.h"

BankEvidence bank_evidence[8];

void evidence_reset(void) {
    for (int bank = 0; bank < 8; bank++) bank_evidence[bank] = BankEvidence{};
}

enum { DATA_PROBES = 16, PROBE_OFFSET = PAGE_SIZE - 1, HIDDEN_PROBE_BYTE = 0x96 };

// Walking one, then walking zero: each line alone high, then alone low.
static uint8_t data_probe_byte(int i) {
    return i < 8 ? (uint8_t)(1u << i) : (uint8_t) ~(1u << (i - 8));
}

static uint8_t bridged(uint8_t v, int a, int b, int wired_or) {
    int x = (v >> a) & 1, y = (v >> b) & 1;
    int both = wired_or ? (x | y) : (x & y);
    uint8_t pair = (uint8_t)((1u << a) | (1u << b));
    return (uint8_t)((v & ~pair) | (both ? pair : 0));
}

// The single stuck or bridged set of lines that explains every byte read.
static void classify_data(BankEvidence* e, const uint8_t read[DATA_PROBES]) {
    uint8_t high = 0xFF, seen_one = 0;
    for (int i = 0; i < DATA_PROBES; i++) {
        high &= read[i];
        seen_one |= read[i];
    }
    uint8_t low = (uint8_t)~seen_one;
    if (high == 0xFF || low == 0xFF) {
        e->data_seen = DATA_CONSTANT;
        e->data_high = high;
        return;
    }
    int stuck = 1;
    for (int i = 0; i < DATA_PROBES; i++)
        if (read[i] != (uint8_t)((data_probe_byte(i) | high) & ~low)) stuck = 0;
    if (stuck) {
        e->data_seen = (high | low) ? DATA_STUCK : DATA_RIGHT;
        e->data_high = high;
        e->data_low = low;
        return;
    }
    for (int a = 0; a < 8; a++)
        for (int b = a + 1; b < 8; b++)
            for (int wired_or = 0; wired_or < 2; wired_or++) {
                int fits = 1;
                for (int i = 0; i < DATA_PROBES; i++)
                    if (read[i] != bridged(data_probe_byte(i), a, b, wired_or)) fits = 0;
                if (!fits) continue;
                e->data_seen = DATA_BRIDGED;
                e->bridge_a = (uint8_t)a;
                e->bridge_b = (uint8_t)b;
                e->bridge_or = (uint8_t)wired_or;
                return;
            }
    e->data_seen = DATA_UNCLEAR;
}

// A byte written and read back at once reads through whatever cell it went
// to, so a bad address line does not show here; the last byte of the bank's
// last page is far from the cells the fault models of a single cell use.
void test_probe_data_lines(void) {
    uint16_t seg = card_info.frame_seg;
    for (int bank = 0; bank < 8; bank++) {
        if (chip_state[bank] == CHIP_EMPTY) continue;
        card_select_page((uint8_t)(bank * BANK_PAGES + BANK_PAGES - 1));
        uint8_t read[DATA_PROBES];
        for (int i = 0; i < DATA_PROBES; i++) {
            plat_poke(seg, PROBE_OFFSET, data_probe_byte(i));
            read[i] = plat_peek(seg, PROBE_OFFSET);
        }
        classify_data(&bank_evidence[bank], read);
    }
}

int16_t test_probe_hidden_banks(void) {
    uint16_t seg = card_info.frame_seg;
    int16_t hidden = 0;
    for (int bank = 0; bank < 8; bank++) {
        if (chip_state[bank] != CHIP_EMPTY) continue;
        card_select_page((uint8_t)(bank * BANK_PAGES));
        plat_poke(seg, 0, HIDDEN_PROBE_BYTE);
        if (plat_peek(seg, 0) != HIDDEN_PROBE_BYTE) continue;
        // A bad bank bit or chip enable may have sent the byte to a fitted
        // bank: then it is there too, and the card-wide check names it.
        int elsewhere = 0;
        for (int other = 0; other < 8 && !elsewhere; other++) {
            if (chip_state[other] == CHIP_EMPTY) continue;
            card_select_page((uint8_t)(other * BANK_PAGES));
            elsewhere = plat_peek(seg, 0) == HIDDEN_PROBE_BYTE;
        }
        if (elsewhere) continue;
        bank_evidence[bank].hidden = 1;
        hidden++;
    }
    return hidden;
}
