// What a line fault makes of a byte.
#include "diagnosis/line_fault.h"

// Models faulty lines as changes to one byte: line_fault_apply picks the change by kind, and a
// bridge is two line_set calls.
const char* const LINE_FAULT_WORDS[LINE_FAULT_KINDS][2] = {
    {"", ""}, {"stuck low", "stuck high"}, {"bridged (AND)", "bridged (OR)"}, {"", ""}, {"", ""},
};

uint8_t line_set(uint8_t v, int bit, int high) {
    uint8_t m = (uint8_t)(1u << bit);
    return high ? (uint8_t)(v | m) : (uint8_t)(v & ~m);
}

uint8_t line_bridge(uint8_t v, int a, int b, int wired_or) {
    int x = (v >> a) & 1, y = (v >> b) & 1;
    int level = wired_or ? (x | y) : (x & y);
    return line_set(line_set(v, a, level), b, level);
}

uint8_t line_fault_apply(const LineFault& f, uint8_t v) {
    switch (f.kind) {
        case LINES_STUCK:
            // Low is applied last, so a line in both masks reads 0.
            return (uint8_t)((v | f.high) & ~f.low);
        case LINES_BRIDGED:
            return line_bridge(v, f.a, f.b, f.wired_or);
        case LINES_CONSTANT:
            return f.high;
        default:
            return v;
    }
}
