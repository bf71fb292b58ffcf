// The test sequencer: runs x installed banks x five tests, chip states and
// the step counters.
#include "memtest/sequencer.h"

#include "card/card.h"
#include "memtest/bank_tests.h"
#include "memtest/board_check.h"
#include "memtest/evidence.h"
#include "memtest/keyboard.h"
#include "memtest/test_state.h"
#include "view/chip.h"
#include "view/progress.h"

// The five tests of one bank in one run, their errors added to the bank's
// total and the grand total; -1 on ESC, else 0.
static int32_t test_bank_once(int16_t bank, int16_t run, int16_t runs, int32_t* grand_total) {
    evidence_run = run;
    for (int i = 0; i <= PATTERN_COUNT; i++) {
        evidence_pass = (int8_t)i;
        int32_t r = i < PATTERN_COUNT ? test_pattern_bank(bank, PATTERNS[i], run, runs)
                                      : test_addr_data_bank(bank, run, runs);
        if (r < 0) return -1;
        evidence_count((uint16_t)bank, r);
        bank_errors[bank] += r;
        *grand_total += r;
    }
    evidence_pass = PASS_NONE;
    return 0;
}

// The card-wide check after a run: its wrong bytes count as errors of the
// bank that read them, which is then failed like any other.
static int32_t check_board(void) {
    int32_t errors[BANK_COUNT] = {0, 0, 0, 0, 0, 0, 0, 0};
    evidence_pass = PASS_BOARD_CHECK;
    int32_t total = test_board_check(errors);
    for (int16_t bank = 0; bank < BANK_COUNT; bank++) evidence_count((uint16_t)bank, errors[bank]);
    evidence_pass = PASS_NONE;
    for (int16_t bank = 0; bank < BANK_COUNT; bank++) {
        if (errors[bank] == 0) continue;
        bank_errors[bank] += errors[bank];
        chip_state[bank] = CHIP_FAILED;
        view_draw_chip(bank);
    }
    return total;
}

// After the last run: a fitted chip the mask hides is a failed bank; an
// absent position that answers otherwise, a DIP switch that disagrees with
// where the card answers and an identification register that reads
// otherwise than at the start are board faults; when anything failed, the
// data lines are probed for the diagnosis.
static int32_t check_card_after_runs(int32_t grand_total) {
    int16_t answered = test_probe_hidden_banks();
    int absent_answer = 0;
    for (int16_t bank = 0; bank < BANK_COUNT; bank++) {
        uint8_t seen = bank_evidence[bank].absent_seen;
        if (seen == ABSENT_LANDS || seen == ABSENT_CONSTANT) absent_answer = 1;
        if (!bank_evidence[bank].hidden) continue;
        bank_errors[bank] += HIDDEN_BANK_ERRORS;
        grand_total += HIDDEN_BANK_ERRORS;
        chip_state[bank] = CHIP_FAILED;
        view_draw_chip(bank);
    }
    // An absent position that answers, or a register that changed, fails a
    // test that found nothing else; after other errors it is evidence only.
    int16_t changed = test_reread_registers();
    if (grand_total == 0 && answered && absent_answer) {
        grand_total += ABSENT_ANSWERS_ERRORS;
        evidence_counted |= COUNTED_ABSENT;
    }
    if (grand_total == 0 && changed) {
        grand_total += REGISTER_CHANGE_ERRORS;
        evidence_counted |= COUNTED_REGISTERS;
    }
    if (card_dip_disagreement()) grand_total += DIP_DISAGREEMENT_ERRORS;
    if (grand_total > 0) {
        test_board_walk_evidence();
        test_probe_data_lines();
    }
    return grand_total;
}

int32_t test_run_all(int16_t runs) {
    key_flush();
    evidence_reset();
    steps_done = 0;
    steps_total = 0;
    for (int bank = 0; bank < BANK_COUNT; bank++)
        if (chip_state[bank] != CHIP_EMPTY) steps_total += STEPS_PER_BANK_RUN;
    steps_total *= runs;
    int32_t grand_total = 0;
    for (int16_t run = 1; run <= runs; run++) {
        for (int16_t bank = 0; bank < BANK_COUNT; bank++) {
            if (chip_state[bank] == CHIP_EMPTY || chip_state[bank] == CHIP_FAILED) continue;
            chip_state[bank] = CHIP_TESTING;
            view_draw_chip(bank);
            if (test_bank_once(bank, run, runs, &grand_total) < 0) return -1;
            if (bank_errors[bank] != 0) {
                chip_state[bank] = CHIP_FAILED;
                view_draw_chip(bank);
            } else if (run == runs) {
                chip_state[bank] = CHIP_PASSED;
                view_draw_chip(bank);
            }
        }
        grand_total += check_board();
    }
    grand_total = check_card_after_runs(grand_total);
    view_clear_progress();
    return grand_total;
}
