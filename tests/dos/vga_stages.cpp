// The stages: the start-up picture, a chip in each state, the LEDs, the
// progress panel at several shares and each result box, on a card with
// banks 0-3 fitted.
#include "tests/dos/vga_stages.h"

#include "card/card.h"
#include "gfx/vga.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "platform/platform.h"
#include "view/chip.h"
#include "view/layout.h"
#include "view/progress.h"
#include "view/start_screen.h"

enum {
    PORT_ATTR = 0x3C0,
    PORT_ATTR_READ = 0x3C1,
    PORT_DAC_READ_INDEX = 0x3C7,
    PORT_DAC_DATA = 0x3C9,
    PORT_INPUT_STATUS_1 = 0x3DA,
    ATTR_DISPLAY_ON = 0x20,
    GC_READ_MAP_SELECT = 0x04,
    CHUNK = 960  // twelve rows of a plane
};

static const char* const STAGE_NAMES[VGA_STAGE_COUNT] = {
    "start-up picture", "U2 empty", "U2 installed",  "U2 testing",     "U2 passed",
    "U2 failed",        "LEDs lit", "progress 0%",   "progress 25%",   "progress 50%",
    "progress 100%",    "PASS box", "FAIL box 1234", "FAIL box 32000", "ABORT box"};

static uint8_t chunk[CHUNK];

const char* vga_stage_name(int stage) { return STAGE_NAMES[stage]; }

static void emit_font(VgaEmit emit) {
    enum { HALF = VGA_FONT_BYTES / 2 };
    for (uint16_t base = 0; base < VGA_FONT_BYTES; base += HALF) {
        for (uint16_t i = 0; i < HALF; i++)
            chunk[i] = plat_peek(gfx_font.seg, (uint16_t)(gfx_font.off + base + i));
        emit(chunk, HALF);
    }
}

static void emit_state(VgaEmit emit) {
    for (uint8_t plane = 0; plane < VGA_PLANE_COUNT; plane++) {
        vga_gc_write(GC_READ_MAP_SELECT, plane);
        for (uint16_t off = 0; off < VGA_PLANE_BYTES; off += CHUNK) {
            for (uint16_t i = 0; i < CHUNK; i++)
                chunk[i] = plat_peek(GFX_VRAM_SEG, (uint16_t)(off + i));
            emit(chunk, CHUNK);
        }
    }
    vga_gc_write(GC_READ_MAP_SELECT, 0);

    plat_outb(PORT_DAC_READ_INDEX, 0);
    for (uint16_t i = 0; i < VGA_DAC_BYTES; i++) chunk[i] = plat_inb(PORT_DAC_DATA);
    emit(chunk, VGA_DAC_BYTES);

    // The index goes out with the display bit set, so the picture stays on.
    plat_inb(PORT_INPUT_STATUS_1);
    for (uint8_t i = 0; i < VGA_ATTR_REGS; i++) {
        plat_outb(PORT_ATTR, (uint8_t)(i | ATTR_DISPLAY_ON));
        chunk[i] = plat_inb(PORT_ATTR_READ);
        plat_inb(PORT_INPUT_STATUS_1);
    }
    plat_outb(PORT_ATTR, ATTR_DISPLAY_ON);
    emit(chunk, VGA_ATTR_REGS);
}

static void set_card(void) {
    card_info.io_base = 0x268;
    card_info.frame_seg = 0xD000;
    card_info.hw_version = 0x12;
    card_info.build_id = 0x08;
    card_info.bank_mask = 0x0F;
    card_info.dip_low = 0x01;
    card_info.dip_high = 0x01;
    for (int n = 0; n < BANK_COUNT; n++) {
        chip_state[n] = ((card_info.bank_mask >> n) & 1) ? CHIP_INSTALLED : CHIP_EMPTY;
        bank_errors[n] = 0;
    }
}

// The program's own start screen, for three runs (the font has been
// fetched).
static void draw_start_up(void) { view_draw_start_screen(3); }

static void draw_chip_state(ChipState state) {
    chip_state[0] = state;
    view_draw_chip(0);
}

static void draw_progress(int32_t done, int16_t percent, PassPhase phase) {
    steps_total = 4 * STEPS_PER_BANK_RUN;
    steps_done = done;
    view_show_progress(1, 3, 1, "0x55", phase, percent);
}

static void draw_stage(int stage) {
    switch (stage) {
        case 0:
            draw_start_up();
            break;
        case 1:
            draw_chip_state(CHIP_EMPTY);
            break;
        case 2:
            draw_chip_state(CHIP_INSTALLED);
            break;
        case 3:
            draw_chip_state(CHIP_TESTING);
            break;
        case 4:
            draw_chip_state(CHIP_PASSED);
            break;
        case 5:
            draw_chip_state(CHIP_FAILED);
            break;
        case 6:
            view_set_led(LED_OK, 1);
            view_set_led(LED_RD, 1);
            view_set_led(LED_WR, 1);
            break;
        case 7:
            draw_progress(0, 0, PHASE_WRITE);
            break;
        case 8:
            draw_progress(320, 25, PHASE_READ);
            break;
        case 9:
            draw_progress(640, 50, PHASE_WRITE);
            break;
        case 10:
            draw_progress(1280, 100, PHASE_READ);
            break;
        case 11:
            view_show_pass();
            break;
        case 12:
            view_show_fail(1234);
            break;
        case 13:
            view_show_fail(32000);
            break;
        case 14:
            view_show_abort();
            break;
    }
}

void vga_stages_run(VgaEmit emit) {
    set_card();
    gfx_get_font();
    emit_font(emit);
    for (int stage = 0; stage < VGA_STAGE_COUNT; stage++) {
        draw_stage(stage);
        emit_state(emit);
    }
}
