// The thorough test's march: its elements as a table, each a direction,
// a data background and up to eleven ops on every byte, and what is derived
// from the table alone (the byte it leaves, each element's name).
#ifndef MEMTEST_MARCH_H
#define MEMTEST_MARCH_H

#include <stdint.h>

enum {
    MARCH_ELEMENTS = 9,
    MARCH_OPS_MAX = 11,
    THOROUGH_BACKGROUNDS = 4,
    THOROUGH_PAUSES = 2,  // after the first two elements
    // Pauses are numbered 1 and 2; the check of a cell has its own, 0.
    DEFAULT_PAUSE_SECONDS = 10,
    MAX_PAUSE_SECONDS = 99
};

enum MarchOpKind : uint8_t { MARCH_READ, MARCH_WRITE };

// One access of an element to each byte: a read that expects, or a write
// of, the background (0) or its complement (1).
struct MarchOp {
    uint8_t kind;  // a MarchOpKind
    uint8_t inverted;
};

struct MarchElement {
    uint8_t background;  // its byte D is THOROUGH_BACKGROUND_BYTES[background]
    uint8_t descending;  // pages 31 to 0 of the highest bank down, offsets 0x3FFF down to 0
    uint8_t op_count;
    MarchOp ops[MARCH_OPS_MAX];
    uint8_t pause_after;  // a pause follows
};

extern const MarchElement MARCH[MARCH_ELEMENTS];
extern const uint8_t THOROUGH_BACKGROUND_BYTES[THOROUGH_BACKGROUNDS];

// The byte op `op` of `e` writes or expects: the element's background or
// its complement.
uint8_t march_op_byte(const MarchElement& e, int op);

// The byte the march leaves in every cell: its last element's last write.
uint8_t thorough_left_byte(void);

// The march element's name, each op's byte where it differs from the op's
// before: "up(r00,w,r,wFF)" (at most 32 characters with its end).
void thorough_element_name(char* out, int element);

#endif
