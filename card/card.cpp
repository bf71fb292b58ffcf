// Discovery by signature, identification with the firmware gate, page-frame
// detection and page selection.
#include "card/card.h"

#include "memtest/test_state.h"
#include "platform/platform.h"

const uint16_t CANDIDATE_BASES[CANDIDATE_BASE_COUNT] = {0x268, 0x208, 0x218, 0x258};
const uint16_t FRAME_SEGMENTS[FRAME_SEGMENT_COUNT] = {0xD000, 0xE000};

CardInfo card_info;
FrameProbe card_frame_probes[FRAME_SEGMENT_COUNT];
int8_t card_frame_other_bank;
FrameProbe card_frame_other_probes[FRAME_SEGMENT_COUNT];
uint8_t card_frame_other_tried;
uint8_t card_frame_other_alike;

int card_probe(uint16_t base) {
    if (plat_inb((uint16_t)(base + CARD_REG_SIG_0)) != CARD_SIG_0) return 0;
    return plat_inb((uint16_t)(base + CARD_REG_SIG_1)) == CARD_SIG_1;
}

int card_identify(uint16_t base) {
    card_info.io_base = base;
    card_info.hw_version = plat_inb((uint16_t)(base + CARD_REG_HW_VERSION));
    card_info.build_id = plat_inb((uint16_t)(base + CARD_REG_BUILD_ID));
    if (card_info.build_id < MIN_BUILD_ID) return 0;
    card_info.bank_mask = plat_inb((uint16_t)(base + CARD_REG_BANK_MASK));
    card_info.dip_low = plat_inb((uint16_t)(base + CARD_REG_DIP_LOW)) & 0x0F;
    card_info.dip_high = plat_inb((uint16_t)(base + CARD_REG_DIP_HIGH)) & 0x03;
    card_info.frame_seg = 0;
    for (int n = 0; n < BANK_COUNT; n++) {
        chip_state[n] = ((card_info.bank_mask >> n) & 1) ? CHIP_INSTALLED : CHIP_EMPTY;
        bank_errors[n] = 0;
        bank_faults[n].valid = 0;
    }
    return 1;
}

// A segment that reads back 0xA5 may still be other memory: plain RAM or
// an adapter's buffer there would take the whole test. The card's frame
// follows the page register, other memory does not: the byte written under
// page 0 must still read as it did after 0x5A was written under page 31,
// which differs from page 0 in all five within-bank bits (so one bad page
// bit cannot make the two pages one), and page 31 must read otherwise.
// 0xA5 and 0x5A differ in every bit, so one stuck or bridged data line
// cannot make them read alike either. The two saved bytes go back in the
// reverse order of their saving, so memory where both pages are one byte
// ends with the first saved value.
static int frame_follows_page(uint16_t seg, uint8_t first_page, uint8_t back, FrameProbe* probe) {
    uint8_t other_page = (uint8_t)(first_page + FRAME_OTHER_PAGE);
    plat_poke(seg, 0, FRAME_TEST_BYTE);
    card_select_page(other_page);
    uint8_t saved_other = plat_peek(seg, 0);
    plat_poke(seg, 0, FRAME_OTHER_BYTE);
    uint8_t other = plat_peek(seg, 0);
    card_select_page(first_page);
    uint8_t first = plat_peek(seg, 0);
    card_select_page(other_page);
    plat_poke(seg, 0, saved_other);
    card_select_page(first_page);
    probe->byte = back;
    probe->other = other;
    int follows = first == back && other != back;
    if (follows)
        probe->seen = FRAME_FOLLOWS;
    else
        probe->seen = first == other && first == back ? FRAME_CONSTANT : FRAME_NOT_FOLLOWING;
    return follows;
}

// The frame test of one segment: 0xA5 written and read back, the byte found
// restored; a segment where 0xA5 reads back is then tried with the page
// register from `first_page` (selected) on. 1 when the segment is the
// card's frame with right bytes.
static int frame_reads_back(int i, uint8_t first_page, FrameProbe* probe) {
    uint16_t seg = FRAME_SEGMENTS[i];
    uint8_t saved = plat_peek(seg, 0);
    plat_poke(seg, 0, FRAME_TEST_BYTE);
    uint8_t back = plat_peek(seg, 0);
    plat_poke(seg, 0, saved);
    probe->byte = back;
    probe->other = back;
    if (back != FRAME_TEST_BYTE) {
        probe->seen = saved == 0xFF && back == 0xFF ? FRAME_NOTHING_ANSWERS : FRAME_CONSTANT;
        return 0;
    }
    int follows = frame_follows_page(seg, first_page, back, probe);
    plat_poke(seg, 0, saved);
    return follows;
}

// A segment that answered with a wrong byte may be the card's frame seen
// through bad data lines: it is the frame only if it follows the page
// register from `first_page` (selected) on, which other memory never does,
// so nothing else is written.
static int frame_follows_with_wrong_bits(int i, uint8_t first_page, FrameProbe* probe) {
    uint16_t seg = FRAME_SEGMENTS[i];
    uint8_t saved = plat_peek(seg, 0);
    int follows = frame_follows_page(seg, first_page, probe->byte, probe);
    plat_poke(seg, 0, saved);
    return follows;
}

int card_segment_held_nothing(int i) {
    uint8_t seen = card_frame_probes[i].seen;
    return seen == FRAME_NOTHING_ANSWERS || seen == FRAME_CONSTANT;
}

// No segment held a byte under page 0: none is memory of any kind.
int card_frame_nothing_held(void) {
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (!card_segment_held_nothing(i)) return 0;
    return 1;
}

// The frame test under `first_page` (selected), at the segments that held
// nothing under page 0: 0xA5 read back right, or wrong but following the
// page register. The segment found, or 0.
static uint16_t frame_under_page(uint8_t first_page, FrameProbe probes[FRAME_SEGMENT_COUNT]) {
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (card_segment_held_nothing(i) && frame_reads_back(i, first_page, &probes[i]))
            return FRAME_SEGMENTS[i];
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (probes[i].seen == FRAME_CONSTANT &&
            frame_follows_with_wrong_bits(i, first_page, &probes[i]))
            return FRAME_SEGMENTS[i];
    return 0;
}

// A frame that answers under another bank's first page but not under page
// 0 is the card's: bank 0's chip does not drive the bus, or holds it, or
// page 0 decodes to a position where nothing answers. Every other
// installed bank is tried, lowest first, at the segments that held
// nothing under page 0 (memory there that is not the card's is never
// written again).
static uint16_t frame_under_other_bank(void) {
    uint16_t found = 0;
    for (int bank = 1; bank < BANK_COUNT && !found; bank++) {
        if (!((card_info.bank_mask >> bank) & 1)) continue;
        FrameProbe probes[FRAME_SEGMENT_COUNT] = {};
        uint8_t first_page = (uint8_t)(bank * BANK_PAGES);
        card_select_page(first_page);
        found = frame_under_page(first_page, probes);
        if (card_frame_other_bank < 0 || found) {
            card_frame_other_bank = (int8_t)bank;
            for (int i = 0; i < FRAME_SEGMENT_COUNT; i++) card_frame_other_probes[i] = probes[i];
        } else {
            for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
                if (probes[i].seen != card_frame_other_probes[i].seen) card_frame_other_alike = 0;
        }
        card_frame_other_tried |= (uint8_t)(1u << bank);
    }
    if (card_frame_other_tried) card_select_page(0);
    return found;
}

uint16_t card_find_frame(void) {
    card_frame_other_bank = -1;
    card_frame_other_tried = 0;
    card_frame_other_alike = 1;
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++) {
        card_frame_probes[i] = FrameProbe{FRAME_NOT_TRIED, 0, 0};
        card_frame_other_probes[i] = FrameProbe{FRAME_NOT_TRIED, 0, 0};
    }
    if (!(card_info.bank_mask & 0x01)) return 0;
    card_select_page(0);
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (frame_reads_back(i, 0, &card_frame_probes[i])) return FRAME_SEGMENTS[i];
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++) {
        uint8_t seen = card_frame_probes[i].seen;
        if (seen == FRAME_CONSTANT && frame_follows_with_wrong_bits(i, 0, &card_frame_probes[i]))
            return FRAME_SEGMENTS[i];
    }
    for (int i = 0; i < FRAME_SEGMENT_COUNT; i++)
        if (card_segment_held_nothing(i)) return frame_under_other_bank();
    return 0;
}

// Switch n of 1-4 is labelled with the nth candidate base, switch 5 with
// 0xE000 and switch 6 with 0xD000; exactly the one that names where the
// card answers is on.
uint8_t card_dip_disagreement(void) {
    uint8_t wrong = 0;
    for (int i = 0; i < CANDIDATE_BASE_COUNT; i++)
        if (card_info.io_base == CANDIDATE_BASES[i])
            wrong = (uint8_t)(card_info.dip_low ^ (1u << i));
    uint8_t frame_switch = card_info.frame_seg == 0xE000 ? 0x01 : 0x02;
    return (uint8_t)(wrong | (card_info.dip_high ^ frame_switch) << 4);
}

void card_select_page(uint8_t page) {
    plat_outb((uint16_t)(card_info.io_base + CARD_REG_PAGE), page);
}
