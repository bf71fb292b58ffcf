// The card's register block: discovery by signature, identification, the
// firmware gate, page-frame detection and page selection.
#ifndef CARD_CARD_H
#define CARD_CARD_H

#include <stdint.h>

#include "card/geometry.h"

struct CardInfo {
    uint16_t io_base;
    uint16_t frame_seg;  // segment of the page frame, 0 when none
    uint8_t hw_version;  // high nibble major, low nibble minor
    uint8_t build_id;    // firmware BUILD_ID, same layout
    uint8_t bank_mask;   // bit n set: bank n installed
    uint8_t dip_low;     // DIP switches 1-4 in bits 0-3
    uint8_t dip_high;    // DIP switches 5-6 in bits 0-1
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
    CANDIDATE_BASE_COUNT = 4,
    FRAME_SEGMENT_COUNT = 2
};

extern const uint16_t CANDIDATE_BASES[CANDIDATE_BASE_COUNT];
extern const uint16_t FRAME_SEGMENTS[FRAME_SEGMENT_COUNT];

extern CardInfo card_info;

// What the frame test made of a candidate segment, kept for the message
// that explains a missing frame.
enum FrameSeen {
    FRAME_NOT_TRIED = 0,
    FRAME_NOTHING_ANSWERS,  // reads 0xFF before and after 0xA5 was written
    FRAME_CONSTANT,         // reads one byte whatever is written: a chip holds the bus
    FRAME_NOT_FOLLOWING,    // memory, but page 0 and page 31 are one byte
    FRAME_FOLLOWS           // the card's frame (its bytes may still read wrong)
};
struct FrameProbe {
    uint8_t seen;   // a FrameSeen
    uint8_t byte;   // 0xA5 as it read back
    uint8_t other;  // 0x5A as it read back under page 31
};
extern FrameProbe card_frame_probes[FRAME_SEGMENT_COUNT];
// When no segment held a byte under page 0, the same test under the first
// page of every other installed bank, lowest first, at the segments that
// held nothing: the bank it answered under (else the first tried, -1 when
// none was), what each segment showed there, the banks tried, and whether
// every bank tried showed the same.
extern int8_t card_frame_other_bank;
extern FrameProbe card_frame_other_probes[FRAME_SEGMENT_COUNT];
extern uint8_t card_frame_other_tried;
extern uint8_t card_frame_other_alike;

// True when the card's signature answers at `base`; touches nothing else.
int card_probe(uint16_t base);
// Reads the identification at `base` into card_info and resets the per-bank
// test state; false when the firmware is older than MIN_BUILD_ID.
int card_identify(uint16_t base);
// The segment of the page frame (0xD000 or 0xE000), or 0 when none answers:
// the byte at offset 0 must follow the page register; a segment where it
// follows but reads back wrong is taken only when no segment reads it back
// right. When a segment holds nothing under page 0 (bank 0's chip not
// driving or holding the bus, or page 0 decoding to an empty position), the
// write-and-restore is tried there under the first page of every other
// installed bank in turn, where the card's frame answers if only bank 0's
// chip or page is at fault. Every byte touched is restored and page 0 is
// left selected; what each segment showed is left in card_frame_probes (and
// card_frame_other_probes).
uint16_t card_find_frame(void);
// After card_find_frame: true when no segment held a byte under page 0
// (each showed nothing, or one byte whatever was written); the same for
// segment i alone.
int card_frame_nothing_held(void);
int card_segment_held_nothing(int i);
// The DIP switches that disagree with where the card answers, bit n for
// switch n + 1: switches 1-4 against the base (when it is one of the
// candidates), switches 5 and 6 against the frame found.
uint8_t card_dip_disagreement(void);
// Makes page `page` (bank x 32 + page within the bank) visible in the frame.
void card_select_page(uint8_t page);

#endif
