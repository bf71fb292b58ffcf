// The run from start to exit: find the card, bring up the screen, test,
// show the outcome, wait for a key, report, and return the exit code.
#include "app/app.h"
#include "card/card.h"
#include "card/chips.h"
#include "gfx/vga.h"
#include "memtest/keyboard.h"
#include "memtest/sequencer.h"
#include "platform/libc.h"
#include "report/report.h"
#include "view/chip.h"
#include "view/layout.h"
#include "view/progress.h"
#include "view/start_screen.h"

// What each candidate segment showed when no frame was found: the evidence
// that tells an empty or unpowered bank 0 from a chip holding the bus and
// from memory that is not the card's.
static void print_probes(const FrameProbe probes[FRAME_SEGMENT_COUNT], const char* end) {
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++) {
        const FrameProbe& p = probes[i];
        printf(" 0x%X ", FRAME_SEGMENTS[i]);
        if (p.seen == FRAME_NOTHING_ANSWERS)
            printf("nothing answers");
        else if (p.seen == FRAME_CONSTANT)
            printf("stuck at 0x%02X (a chip holds the bus)", p.byte);
        else
            printf("ignores the page register (another adapter, or no latch)");
        printf("%s", i + 1 < FRAME_SEGMENT_COUNT ? ";" : end);
    }
}

// What the segments showed under another bank's first page too: nothing
// there either points away from bank 0's chip, to the switches or the
// frame's decoding.
static void print_frame_evidence(void) {
    if (!(card_info.bank_mask & 0x01)) {
        printf("Frame test: not tried, bank-mask bit 0 reads 0 (bank 0, U2).\n");
        return;
    }
    printf("Frame test:");
    if (frame_other_bank < 0 && card_info.bank_mask == 0x01 && card_frame_nothing_held()) {
        // With a frame switch on, bank 0's chip is the only one that could
        // have answered; with neither on, the card decodes no frame.
        print_probes(frame_probes, ".");
        if (card_info.dip_high == 0)
            printf(" DIP5 and DIP6 are both off: the card has no frame.\n");
        else
            printf(" Bank 0 is the only bank: U%d first, then DIP5/DIP6.\n",
                   BANK_CHIPS[0].u_number);
        return;
    }
    if (frame_other_bank < 0) {
        print_probes(frame_probes, ".\n");
        return;
    }
    print_probes(frame_probes, ";");
    printf(" under page %d (bank %d, U%d):", frame_other_bank * BANK_PAGES, frame_other_bank,
           BANK_CHIPS[frame_other_bank].u_number);
    print_probes(frame_other_probes, ".\n");
}

// Finds, identifies and locates the card; 0 when found, else the exit code
// after its message has been printed.
static int find_card(void) {
    uint16_t base = opt_base;
    if (base != 0) {
        if (!card_probe(base)) {
            printf("No KX77 card found at 0x%X.\n", base);
            return EXIT_FAIL;
        }
    } else {
        int i;
        for (i = 0; i < CANDIDATE_BASE_COUNT; i++)
            if (card_probe(CANDIDATE_BASES[i])) break;
        if (i == CANDIDATE_BASE_COUNT) {
            printf("No KX77 MEMORIX card found in system.\n");
            return EXIT_FAIL;
        }
        base = CANDIDATE_BASES[i];
    }
    if (!card_identify(base)) {
        printf("Card at 0x%X has legacy firmware (BUILD_ID=0x%02X).\n", base, card_info.build_id);
        printf("BANKTEST requires v0.8+ CPLD firmware.\n");
        return EXIT_OLD_FIRMWARE;
    }
    card_info.frame_seg = card_find_frame();
    if (card_info.frame_seg == 0) {
        printf("Card at 0x%X: no page frame detected.\n", base);
        printf("Check DIP5/DIP6 setting and Bank 0 population.\n");
        print_frame_evidence();
        return EXIT_NO_FRAME;
    }
    return 0;
}

void app_start_screen(void) {
    gfx_get_font();
    view_draw_start_screen(opt_runs);
}

static void show_outcome(int32_t run_result) {
    view_set_led(LED_RD, 0);
    view_set_led(LED_WR, 0);
    view_set_led(LED_OK, run_result == 0);
    if (run_result < 0)
        view_show_abort();
    else if (run_result == 0)
        view_show_pass();
    else
        view_show_fail((int16_t)(run_result > FAIL_COUNT_CAP ? FAIL_COUNT_CAP : run_result));
}

static void wait_key(void) {
    key_flush();
    key_wait();
}

int app_main(int argc, char** argv) {
    if (app_parse_args(argc, argv)) {
        print_usage();
        return EXIT_PASS;
    }
    int failed = find_card();
    if (failed) return failed;
    app_start_screen();
    int32_t run_result = test_run_all(opt_runs);
    show_outcome(run_result);
    wait_key();
    gfx_set_mode(GFX_MODE_TEXT);
    if (run_result > 0) report_print();
    if (run_result < 0) return EXIT_ABORTED;
    return run_result == 0 ? EXIT_PASS : EXIT_FAIL;
}
