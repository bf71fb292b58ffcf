// What the thorough test found, bank by bank, for the check that follows
// the march and for the report. Data only.
#ifndef MEMTEST_THOROUGH_RECORD_H
#define MEMTEST_THOROUGH_RECORD_H

#include <stdint.h>

#include "card/geometry.h"
#include "memtest/march.h"

// What the check of a bank's first wrong byte made of it.
enum ThoroughKind : uint8_t {
    THOROUGH_NONE = 0,
    THOROUGH_BAD_CELL,       // written and read back alone, the byte reads wrong
    THOROUGH_STUCK_OPEN,     // it gives back whatever the chip read before it
    THOROUGH_RETENTION,      // right when read at once, wrong after a pause
    THOROUGH_COUPLING,       // another cell (aggr_*) changes it
    THOROUGH_SHARED_CELL,    // another address (aggr_*) reaches the same cell
    THOROUGH_DISTURBED,      // right alone, wrong amid the test; no other cell found
    THOROUGH_NOT_CHECKED,    // the check was cut short (ESC)
    THOROUGH_WRITE_DISTURB,  // a write of the value it holds turns it
    THOROUGH_READ_DISTURB    // a read turns it: the read is right, the next wrong
};

// How the other cell of a coupling acts on the wrong bits.
enum ThoroughTrigger : uint8_t {
    TRIGGER_RISES = 0,  // its bit going from 0 to 1
    TRIGGER_FALLS,      // its bit going from 1 to 0
    TRIGGER_HOLDS_0,    // while its bit is 0
    TRIGGER_HOLDS_1     // while its bit is 1
};

struct ThoroughFinding {
    int32_t errors;  // wrong reads of the bank in the thorough test
    uint8_t valid;   // 1 once the bank had one
    uint16_t page;   // the first wrong read: absolute page, offset, bytes
    uint16_t offset;
    uint8_t expected;
    uint8_t read;
    uint8_t bad_bits;     // every bit ever read wrong in the bank
    uint8_t element;      // where the first one was read: element 0-8
    uint8_t after_pause;  // the element's reads follow a pause
    uint8_t kind;         // a ThoroughKind
    uint8_t bits;         // the bits of the first wrong byte that the check saw wrong
    uint16_t aggr_page;   // coupling and shared cell: the other cell
    uint16_t aggr_offset;
    uint8_t aggr_bit;      // the other cell's bit (coupling)
    uint8_t trigger;       // a ThoroughTrigger
    uint8_t inverts;       // coupling: the trigger inverts the bits, whatever they hold
    uint8_t forced;        // else the value it gives them (in `bits`)
    uint32_t found_ticks;  // the timer's count after the page of the first wrong read
    uint32_t held_ticks;   // retention: how long it was held alone and lost its value
};

struct ThoroughRecord {
    uint8_t finished;       // 1 when it ran to its end
    uint8_t banks;          // bit n set: bank n took part
    uint8_t failed_before;  // bit n set: bank n had failed the runs
    int16_t pause_seconds;
    uint32_t element_ticks[MARCH_ELEMENTS];  // the timer's count as each element began
    ThoroughFinding found[BANK_COUNT];
};

extern ThoroughRecord thorough;

#endif
