// What a fault of a group of lines (the shared data lines, or one chip's
// pins) makes of a byte, and the two changes of one bit the decodes use.
#ifndef DIAGNOSIS_LINE_FAULT_H
#define DIAGNOSIS_LINE_FAULT_H

#include <stdint.h>

// A fault of a group of lines: none, stuck lines, two lines bridged, or a
// byte driven whatever is written; LINES_UNCLEAR when none of these fits.
enum LineFaultKind {
    LINES_OK = 0,
    LINES_STUCK,
    LINES_BRIDGED,
    LINES_CONSTANT,
    LINES_UNCLEAR,
    LINE_FAULT_KINDS
};
struct LineFault {
    uint8_t kind;  // a LineFaultKind
    uint8_t high;  // LINES_STUCK: lines read 1; LINES_CONSTANT: the byte
    uint8_t low;   // LINES_STUCK: lines read 0
    uint8_t a, b;  // LINES_BRIDGED: the two lines
    uint8_t wired_or;
};

// The words after a line's name in the report ("D3 stuck low", "D0 and D1
// bridged (AND)"), by kind and level: [0] low or AND, [1] high or OR.
extern const char* const LINE_FAULT_WORDS[LINE_FAULT_KINDS][2];

// What a line fault makes of a byte.
uint8_t line_fault_apply(const LineFault& f, uint8_t v);

// `v` with bit `bit` at `high`; `v` with bits `a` and `b` both at their AND
// (or, with `wired_or`, their OR).
uint8_t line_set(uint8_t v, int bit, int high);
uint8_t line_bridge(uint8_t v, int a, int b, int wired_or);

#endif
