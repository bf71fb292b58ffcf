// The card's register block: discovery by signature, identification, the
// firmware gate, page-frame detection and page selection.
#ifndef CARD_CARD_H
#define CARD_CARD_H

#include <stdint.h>

struct CardInfo {
    uint16_t io_base;
    uint16_t frame_seg;   // segment of the page frame, 0 when none
    uint8_t hw_version;   // high nibble major, low nibble minor
    uint8_t build_id;     // firmware BUILD_ID, same layout
    uint8_t bank_mask;    // bit n set: bank n installed
    uint8_t dip_low;      // DIP switches 1-4 in bits 0-3
    uint8_t dip_high;     // DIP switches 5-6 in bits 0-1
};

enum {
    CARD_REG_PAGE = 0,
    CARD_REG_DIP_LOW = 0,
    CARD_REG_DIP_HIGH = 1,
    CARD_REG_BUILD_ID = 2,
    CARD_REG_BANK_MASK = 4,
    CARD_REG_SIG_0 = 5,
    CARD_REG_SIG_1 = 6,
    CARD_REG_HW_VERSION = 7
};

enum {
    CARD_SIG_0 = 0x4B,
    CARD_SIG_1 = 0x58,
    MIN_BUILD_ID = 8,
    FRAME_TEST_BYTE = 0xA5,
    FRAME_OTHER_BYTE = 0x5A,  // written under FRAME_OTHER_PAGE by the frame test
    FRAME_OTHER_PAGE = 31,
    PAGE_SIZE = 16384,
    BANK_PAGES = 32,
    BANK_COUNT = 8,
    CANDIDATE_BASE_COUNT = 4,
    FRAME_SEGMENT_COUNT = 2
};

extern const uint16_t CANDIDATE_BASES[CANDIDATE_BASE_COUNT];
extern const uint16_t FRAME_SEGMENTS[FRAME_SEGMENT_COUNT];

extern CardInfo card_info;

// True when the card's signature answers at `base`; touches nothing else.
int card_probe(uint16_t base);
// Reads the identification at `base` into card_info and resets the per-bank
// test state; false when the firmware is older than MIN_BUILD_ID.
int card_identify(uint16_t base);
// The segment of the page frame (0xD000 or 0xE000), or 0 when none answers:
// the byte at offset 0 must read back and follow the page register. Every
// byte touched is restored and page 0 is left selected.
uint16_t card_find_frame(void);
// Makes page `page` (bank x 32 + page within the bank) visible in the frame.
void card_select_page(uint8_t page);

#endif
