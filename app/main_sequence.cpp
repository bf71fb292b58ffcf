// The run from start to exit: find the card, bring up the screen, test,
// show the outcome, wait for a key, report, and return the exit code.
#include "app/app.h"
#include "card/card.h"
#include "card/chips.h"
#include "gfx/vga.h"
#include "memtest/keyboard.h"
#include "memtest/sequencer.h"
#include "memtest/thorough.h"
#include "platform/libc.h"
#include "report/frame_evidence.h"
#include "report/report.h"
#include "view/chip.h"
#include "view/layout.h"
#include "view/progress.h"
#include "view/start_screen.h"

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
        report_frame_evidence();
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

// The thorough test after the runs; an abort there is an abort of the test.
static int32_t add_thorough(int32_t run_result) {
    int32_t found = test_thorough(opt_pause);
    return found < 0 ? found : run_result + found;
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
    if (opt_thorough && run_result >= 0) run_result = add_thorough(run_result);
    show_outcome(run_result);
    wait_key();
    gfx_set_mode(GFX_MODE_TEXT);
    if (run_result > 0) report_print();
    if (run_result < 0) return EXIT_ABORTED;
    return run_result == 0 ? EXIT_PASS : EXIT_FAIL;
}
