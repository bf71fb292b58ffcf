// Plain RAM at an upper-memory segment: every cycle reads or writes its
// storage, which starts with a fixed pseudo-random fill.
#include "simpc/ram.h"

#include "simpc/bus.h"

SimRam simram;

uint8_t simram_fill_byte(uint32_t offset) {
    uint32_t x = (offset & (SIMRAM_SIZE - 1)) * 2654435761u + 0x5EED;
    x ^= x >> 15;
    return (uint8_t)(x * 2246822519u >> 24);
}

void simram_attach(uint16_t seg) {
    simram.seg = seg;
    for (uint32_t i = 0; i < SIMRAM_SIZE; i++) simram.mem[i] = simram_fill_byte(i);
    uint32_t start = (uint32_t)seg << 4;
    simbus_claim_mem(start, start + SIMRAM_SIZE - 1, nullptr, nullptr, nullptr);
    simbus_set_direct(start, simram.mem, simram.mem);
}

uint8_t simram_peek(uint32_t offset) { return simram.mem[offset & (SIMRAM_SIZE - 1)]; }
