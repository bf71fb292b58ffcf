// A card whose every answer comes from a seeded generator, for the
// property test: the signature mostly right, the other registers random on
// every read, each bank given a random behaviour. It is its own file so that
// its per-cycle handlers are optimised like the code under test.
#ifndef TESTS_RANDOM_CARD_H
#define TESTS_RANDOM_CARD_H

#include <cstdint>

enum BankMode { MODE_HEALTHY, MODE_RANDOM, MODE_NOISE, MODE_CONSTANT, MODE_STUCK, MODE_ALIAS };

struct RandomCard {
    uint64_t rng;
    uint16_t base;
    uint8_t sig_ok_percent;
    uint8_t mask;  // what the bank-mask register answers most of the time
    uint8_t page;
    uint64_t page_writes;
    BankMode mode[8];
    uint8_t constant[8], stuck_and[8], stuck_or[8];
    uint64_t cycle_limit;  // frame cycles before the run is ended as endless
    uint64_t frame_cycles;
    uint8_t mem[8][512 * 1024];
};

extern RandomCard random_card;

// The next byte of the card's generator.
uint8_t random_next_byte();
// The card's register block and its page frame, for simbus_claim_*.
uint8_t random_card_in(void*, uint16_t port);
void random_card_out(void*, uint16_t, uint8_t value);
uint8_t random_frame_read(void*, uint32_t addr);
void random_frame_write(void*, uint32_t addr, uint8_t value);

#endif
