// Plain RAM in upper memory that is not the card: another adapter's buffer
// or a memory manager's upper memory block, 16 KB at one segment.
#ifndef SIMPC_RAM_H
#define SIMPC_RAM_H

#include <cstdint>

enum { SIMRAM_SIZE = 16384 };

struct SimRam {
    uint16_t seg;  // 0 when there is none
    uint8_t mem[SIMRAM_SIZE];
};

extern SimRam simram;

// Puts the RAM on the bus at `seg` (0xD000 or 0xE000), filled with
// simram_fill_byte, as plain storage behind its block.
void simram_attach(uint16_t seg);

// The byte the RAM holds from the start at `offset`: a fixed pseudo-random
// pattern, so that a test can tell it was left as it was.
uint8_t simram_fill_byte(uint32_t offset);

// The byte the RAM holds now at `offset`, read without a bus cycle.
uint8_t simram_peek(uint32_t offset);

#endif
