// The evidence a test leaves for the diagnosis, made on the simulated card
// without running the whole test: the card attached and identified, banks
// failed as if their own tests had found many wrong bytes, the card-wide
// check, the probes that follow a failed test.
#ifndef TESTS_DIAGNOSIS_EVIDENCE_H
#define TESTS_DIAGNOSIS_EVIDENCE_H

#include <gtest/gtest.h>

#include "card/card.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/fault_records.h"
#include "tests/program_pc.h"

// `card` on the bus, identified, its frame at D000h, no evidence yet.
inline void attach_identified(const SimCardConfig& card) {
    attach_program_pc(card);
    ASSERT_TRUE(card_identify(0x268));
    card_info.frame_seg = 0xD000;
    evidence_reset();
}

// The banks of `failed` failed their own tests with many wrong bytes.
inline void fail_own_tests(uint8_t failed) {
    for (int bank = 0; bank < BANK_COUNT; bank++) {
        if (!((failed >> bank) & 1)) continue;
        chip_state[bank] = CHIP_FAILED;
        bank_faults[bank] =
            fault_record_masks((uint16_t)(bank * 32), 0, 0x00, 0xFF, 0x00, 0xFF, 0xFF);
        bank_evidence[bank].pass[0].count = 100000;
    }
}

// The card-wide check after a run that every bank passed: the banks it
// finds wrong bytes in fail.
inline void run_board_check(void) {
    int32_t errors[BANK_COUNT] = {};
    evidence_pass = PASS_BOARD_CHECK;
    test_board_check(errors);
    for (int bank = 0; bank < BANK_COUNT; bank++) evidence_count((uint16_t)bank, errors[bank]);
    evidence_pass = PASS_NONE;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (errors[bank]) chip_state[bank] = CHIP_FAILED;
}

// The probes after a failed test: the absent positions, the walk over every
// bank, the data lines.
inline void probe_after_test(void) {
    test_probe_hidden_banks();
    test_board_walk_evidence();
    test_probe_data_lines();
}

#endif
