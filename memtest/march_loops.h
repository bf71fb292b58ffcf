// One page of a march element: a loop of its own for each shape of element
// the march has (its ops' kinds, which ops take the complement of the
// first's byte, its direction), and a loop of any element for the rest of
// a page after a wrong read and for shapes without a loop of their own.
#ifndef MEMTEST_MARCH_LOOPS_H
#define MEMTEST_MARCH_LOOPS_H

#include <stdint.h>

#include "memtest/march.h"

// Where the march is, for the record of a wrong read.
struct MarchAt {
    uint8_t element;
    uint8_t after_pause;
};

// The element's ops on every byte of the page in the frame at `seg` (the
// page selected), each access one bus cycle in the element's order; `first`
// is the byte of its first op (the background or its complement). Every
// wrong read goes to the bank's thorough finding. The wrong reads.
int32_t march_page(uint16_t seg, const MarchElement* e, uint8_t first, const MarchAt* at,
                   uint16_t bank, uint16_t page);

// Whether `e` runs in a loop of its own shape (else in the loop of any element).
int march_has_own_loop(const MarchElement* e);

#endif
