// The frame test's line after no page frame was found: what each candidate
// segment showed, under page 0 and under another bank's first page.
#include "report/frame_evidence.h"

#include "card/card.h"
#include "card/chips.h"
#include "platform/libc.h"

// What each candidate segment showed when no frame was found: the evidence
// that tells an empty or unpowered bank 0 from a chip holding the bus and
// from memory that is not the card's.
static void print_probes(const FrameProbe probes[FRAME_SEGMENT_COUNT], const char* end) {
    int last = -1;
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (probes[i].seen != FRAME_NOT_TRIED) last = i;
    for (int i = 0; i <= last; i++) {
        const FrameProbe& p = probes[i];
        if (p.seen == FRAME_NOT_TRIED) continue;  // memory that is not the card's, left alone
        printf(" 0x%X ", FRAME_SEGMENTS[i]);
        if (p.seen == FRAME_NOTHING_ANSWERS)
            printf("nothing answers");
        else if (p.seen == FRAME_CONSTANT)
            printf("stuck at 0x%02X (a chip holds the bus)", p.byte);
        else
            printf("ignores the page register (another adapter, or no latch)");
        printf("%s", i < last ? ";" : end);
    }
}

// A segment read 0x00 whatever was written under page 0 and under every
// other bank's first page: whichever chip the page register selects, one
// holds the bus low.
static int held_low_everywhere(void) {
    if (!card_frame_other_alike) return 0;
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++) {
        const FrameProbe &p = card_frame_probes[i], &q = card_frame_other_probes[i];
        if (p.seen == FRAME_CONSTANT && p.byte == 0x00 && q.seen == FRAME_CONSTANT &&
            q.byte == 0x00)
            return 1;
    }
    return 0;
}

// What the segments showed under another bank's first page too: nothing
// there either points away from bank 0's chip, to the switches or the
// frame's decoding.
void report_frame_evidence(void) {
    if (!(card_info.bank_mask & 0x01)) {
        printf("Frame test: not tried, bank-mask bit 0 reads 0 (bank 0, U2).\n");
        return;
    }
    printf("Frame test:");
    if (card_frame_other_bank < 0 && card_info.bank_mask == 0x01 && card_frame_nothing_held()) {
        // With a frame switch on, bank 0's chip is the only one that could
        // have answered; with neither on, the card decodes no frame.
        print_probes(card_frame_probes, ".");
        if (card_info.dip_high == 0)
            printf(" DIP5 and DIP6 are both off: the card has no frame.\n");
        else
            printf(" Bank 0 is the only bank: U%d first, then DIP5/DIP6.\n",
                   BANK_CHIPS[0].u_number);
        return;
    }
    if (card_frame_other_bank < 0) {
        print_probes(card_frame_probes, ".\n");
        return;
    }
    print_probes(card_frame_probes, ";");
    printf(" under page %d (bank %d, U%d):", card_frame_other_bank * BANK_PAGES,
           card_frame_other_bank, BANK_CHIPS[card_frame_other_bank].u_number);
    uint8_t others = (uint8_t)(card_frame_other_tried & ~(1u << card_frame_other_bank));
    print_probes(card_frame_other_probes, others ? ";" : "");
    if (others) {
        printf(" %s under the first page of bank(s)",
               card_frame_other_alike ? "the same" : "nothing");
        for (int bank = 0; bank < BANK_COUNT; bank++)
            if ((others >> bank) & 1) printf(" %d", bank);
    }
    // No installed bank's first page answers: what they share chooses it.
    if (card_info.dip_high == 0)
        printf(". DIP5 and DIP6 are both off: the card has no frame.\n");
    else if (held_low_everywhere())
        printf(
            ". A chip holds the bus low under every bank's first page: every chip dead, a "
            "shared OE/WE or their power, or one chip whose CE is always active.\n");
    else
        printf(
            ". No bank answers: the page register's bank bits or the CE decoder, then "
            "DIP5/DIP6.\n");
}
