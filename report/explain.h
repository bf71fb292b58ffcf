// The evidence explained by the fewest faults: a catalogue of the faults a
// card can have, each with what it predicts for the evidence, searched
// layer by layer (the shared data lines and each chip's remainder, the
// shared address lines and each chip's remainder, the page register's bank
// bits and the chip enables), single faults before pairs. Where two sets
// explain the same evidence both are kept, the likelier first.
#ifndef REPORT_EXPLAIN_H
#define REPORT_EXPLAIN_H

#include <stdint.h>

#include "card/card.h"

// A fault of a group of lines (the data lines, or a chip's pins): none,
// stuck lines, two lines bridged, or a byte driven whatever is written.
enum LineFaultKind { LINES_OK = 0, LINES_STUCK, LINES_BRIDGED, LINES_CONSTANT, LINES_UNCLEAR };
struct LineFault {
    uint8_t kind;  // a LineFaultKind
    uint8_t high;  // LINES_STUCK: lines read 1; LINES_CONSTANT: the byte
    uint8_t low;   // LINES_STUCK: lines read 0
    uint8_t a, b;  // LINES_BRIDGED: the two lines
    uint8_t wired_or;
};

// A fault of the bank selection: the page register's outputs and the chip
// enables.
enum SelectKind { SELECT_CE_ACTIVE = 1, SELECT_CE_SHORT, SELECT_PAGE_BIT, SELECT_PAGE_BRIDGE };
struct SelectFault {
    uint8_t kind;  // a SelectKind
    uint8_t a, b;  // banks (CE), bits (page register)
    uint8_t high;  // stuck high; wired OR for a bridge
};
enum { SELECT_MAX_FAULTS = 2, SELECT_MAX_CHOICES = 3 };
struct SelectChoice {
    uint8_t faults;
    SelectFault fault[SELECT_MAX_FAULTS];
    uint8_t floats;              // installed banks it decodes to empty positions
    uint8_t touched;             // installed banks whose cycles it sends elsewhere or shares
    uint8_t hidden_floats;       // banks read alone whose chips it leaves driving
    uint32_t alias[BANK_COUNT];  // the page lines (A14-A18) it makes one cell inside a bank
};

struct Explanation {
    LineFault bus;    // the shared data lines
    uint8_t driving;  // banks whose probe was more than one byte
    LineFault chip_data[BANK_COUNT];
    uint32_t shared_lines;  // A0-A13 the frame-offset lines, A14-A18 page bits 0-4
    uint32_t chip_lines[BANK_COUNT];
    uint8_t choices;  // bank-selection explanations of equal size
    SelectChoice choice[SELECT_MAX_CHOICES];
    uint8_t few_errors;              // banks whose wrong bytes are too few for a line
    uint8_t intermittent;            // banks whose passes went wrong but whose lines test good
    uint8_t beyond_bus[BANK_COUNT];  // bits a bank read wrong that the shared data fault cannot
    uint8_t hidden;                  // banks the mask hides
    uint8_t absent_answers;          // absent positions that hold the bus or land elsewhere
    uint8_t dip_wrong;               // switches that disagree (bit n: DIP n + 1)
};

extern Explanation explanation;

// Works out the explanation from every bank's record and evidence.
void explain_evidence(void);

// What a line fault makes of a byte.
uint8_t line_fault_apply(const LineFault& f, uint8_t v);

#endif
