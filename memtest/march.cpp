// The march table and what is derived from it alone.
#include "memtest/march.h"

#include "platform/libc.h"

// With the solid background (D = 0x00), for the faults of one cell and of
// two cells in different bytes:
//   up(w D); pause; up(r D, w D, r D, w ~D); pause; up(r ~D, r ~D, w ~D,
//   r ~D, w D); down(r D, r D, w D, r D, w ~D); down(r ~D, r ~D, w ~D, r ~D,
//   w D, r D); up(r D)
// Each read twice over, and a write of the byte a cell holds before a read,
// for the faults that such a read or write sets off; the read that ends the
// fifth element for a cell that gives back the byte read before it; the
// pauses for cells that lose a 0 and a 1. Then, for the faults between two
// bits of one byte, the same in one element on each of 0x55, 0x33 and 0x0F,
// whose bytes hold every pair of bits apart in one of them:
//   up(w D, w D, r D, r D, w ~D, r ~D, w ~D, r ~D, r ~D, w D, r D)
// Every static fault of one and two cells that can be in one bank.
static constexpr MarchOp W_D = {MARCH_WRITE, 0}, W_ND = {MARCH_WRITE, 1};
static constexpr MarchOp R_D = {MARCH_READ, 0}, R_ND = {MARCH_READ, 1};
const MarchElement MARCH[MARCH_ELEMENTS] = {
    {0, 0, 1, {W_D}, 1},
    {0, 0, 4, {R_D, W_D, R_D, W_ND}, 1},
    {0, 0, 5, {R_ND, R_ND, W_ND, R_ND, W_D}, 0},
    {0, 1, 5, {R_D, R_D, W_D, R_D, W_ND}, 0},
    {0, 1, 6, {R_ND, R_ND, W_ND, R_ND, W_D, R_D}, 0},
    {0, 0, 1, {R_D}, 0},
    {1, 0, 11, {W_D, W_D, R_D, R_D, W_ND, R_ND, W_ND, R_ND, R_ND, W_D, R_D}, 0},
    {2, 0, 11, {W_D, W_D, R_D, R_D, W_ND, R_ND, W_ND, R_ND, R_ND, W_D, R_D}, 0},
    {3, 0, 11, {W_D, W_D, R_D, R_D, W_ND, R_ND, W_ND, R_ND, R_ND, W_D, R_D}, 0},
};

const uint8_t THOROUGH_BACKGROUND_BYTES[THOROUGH_BACKGROUNDS] = {0x00, 0x55, 0x33, 0x0F};

uint8_t march_op_byte(const MarchElement& e, int op) {
    uint8_t background = THOROUGH_BACKGROUND_BYTES[e.background];
    return e.ops[op].inverted ? (uint8_t)~background : background;
}

uint8_t thorough_left_byte(void) {
    const MarchElement& last = MARCH[MARCH_ELEMENTS - 1];
    int op = last.op_count - 1;
    while (last.ops[op].kind != MARCH_WRITE) op--;
    return march_op_byte(last, op);
}

void thorough_element_name(char* out, int element) {
    const MarchElement& e = MARCH[element];
    out += sprintf(out, "%s(", e.descending ? "down" : "up");
    for (int i = 0; i < e.op_count; i++) {
        char kind = e.ops[i].kind == MARCH_READ ? 'r' : 'w';
        if (i && march_op_byte(e, i) == march_op_byte(e, i - 1))
            out += sprintf(out, ",%c", kind);
        else
            out += sprintf(out, "%s%c%02X", i ? "," : "", kind, march_op_byte(e, i));
    }
    sprintf(out, ")");
}
