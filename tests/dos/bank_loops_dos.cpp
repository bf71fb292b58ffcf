// BANKLOOP.COM: the bank tests as the DOS build compiles them, run on plain
// DOS memory standing in for the page frame. All 32 pages of the "card"
// are the same 16 KB, so the fill patterns must come back whole and the
// address-XOR-data pass must find every page but the last one wrong, in a
// way the expected output works out by hand.
#include "app/app.h"
#include "card/card.h"
#include "gfx/vga.h"
#include "memtest/bank_tests.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "platform/libc.h"

enum {
    UNUSED_PORT_BASE = 0x300,  // nothing decodes it: page selects go nowhere
    OWN_PARAGRAPHS = 0x1000,   // the program's own 64 KB
    FRAME_PARAGRAPHS = PAGE_SIZE / 16
};

// int 21h AH=4Ah on the program's block (ES is the PSP, as DOS started us),
// then AH=48h: a 16 KB block of its own; its segment, or 0.
static uint16_t allocate_frame(void) {
    uint32_t ax = 0x4A00, flags;
    asm volatile("int $0x21\n\tsbb %1, %1"
                 : "+a"(ax), "=r"(flags)
                 : "b"((uint32_t)OWN_PARAGRAPHS)
                 : "memory", "cc");
    if (flags) return 0;
    ax = 0x4800;
    asm volatile("int $0x21\n\tsbb %1, %1"
                 : "+a"(ax), "=r"(flags)
                 : "b"((uint32_t)FRAME_PARAGRAPHS)
                 : "memory", "cc");
    return flags ? 0 : (uint16_t)ax;
}

int app_main(int, char**) {
    uint16_t frame = allocate_frame();
    if (!frame) {
        printf("BANKLOOP: no memory for the frame.\n");
        return 1;
    }
    card_info.io_base = UNUSED_PORT_BASE;
    card_info.frame_seg = frame;
    card_info.bank_mask = 0x01;
    chip_state[0] = CHIP_TESTING;
    bank_faults[0].valid = 0;
    steps_total = STEPS_PER_BANK_RUN;
    steps_done = 0;
    gfx_set_mode(GFX_MODE_GRAPHICS);
    gfx_init_regs();
    gfx_load_palette();
    int32_t fills[PATTERN_COUNT];
    for (int i = 0; i < PATTERN_COUNT; i++) fills[i] = test_pattern_bank(0, PATTERNS[i], 1, 1);
    int32_t addr_data = test_addr_data_bank(0, 1, 1);
    gfx_set_mode(GFX_MODE_TEXT);
    for (int i = 0; i < PATTERN_COUNT; i++)
        printf("pattern 0x%02X: %ld errors\n", PATTERNS[i], (long)fills[i]);
    printf("addr^data: %ld errors\n", (long)addr_data);
    const BankFault& f = bank_faults[0];
    printf("first: page %d off 0x%04X wrote 0x%02X read 0x%02X\n", f.first_page, f.first_offset,
           f.first_wrote, f.first_read);
    printf("masks: AND 0x%02X OR 0x%02X bad 0x%02X\n", f.and_acc, f.or_acc, f.bad_acc);
    printf("steps: %ld\n", (long)steps_done);
    return 0;
}
