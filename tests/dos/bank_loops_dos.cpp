// BANKLOOP.EXE: the bank tests as the DOS build compiles them, run on 16 KB
// of the program's data segment standing in for the page frame. All 32
// pages of the "card" are the same 16 KB, so the fill patterns must come
// back whole and the address-XOR-data pass must find every page but the
// last one wrong, in a way the expected output works out by hand.
#include "app/app.h"
#include "card/card.h"
#include "gfx/vga.h"
#include "memtest/bank_tests.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "platform/dos/segments.h"
#include "platform/libc.h"

enum {
    UNUSED_PORT_BASE = 0x300,  // nothing decodes it: page selects go nowhere
};

// The "frame": 16 KB of the program's own data segment, reached through a
// segment of its own as the card's frame is.
alignas(16) static uint8_t frame_memory[PAGE_SIZE];

int app_main(int, char**) {
    card_info.io_base = UNUSED_PORT_BASE;
    card_info.frame_seg = dos_segment_of(frame_memory);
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
