// The random card of the property test (see random_card.h).
#include "tests/random_card.h"

#include "simpc/sim_error.h"

// Answers port and frame cycles from the one global RandomCard. Random bytes come from its rng, so
// a seed repeats a run as long as the calls come in the same order. A port write sets page: its
// top three bits choose the bank, the lower five the 16 KB page that frame cycles reach in mem.
// The caller fills the struct first; a cycle_limit of zero would end the run at the first frame
// cycle.
static uint64_t mix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

RandomCard random_card;

uint8_t random_next_byte() { return (uint8_t)mix(random_card.rng); }

uint8_t random_card_in(void*, uint16_t port) {
    switch (port - random_card.base) {
        case 5:
            // With sig_ok_percent at 100 the signature is right on each read, as the remainder is
            // at most 99.
            return random_next_byte() % 100 < random_card.sig_ok_percent ? 0x4B
                                                                         : random_next_byte();
        case 6:
            return random_next_byte() % 100 < random_card.sig_ok_percent ? 0x58
                                                                         : random_next_byte();
        case 4:
            return random_next_byte() % 16 ? random_card.mask
                                           : (uint8_t)(random_next_byte() & 0x87);
        default:
            return random_next_byte();
    }
}

void random_card_out(void*, uint16_t, uint8_t value) {
    random_card.page = value;
    random_card.page_writes++;
}

static uint32_t cell(uint32_t addr) {
    // Page 0x25 is page 5 of bank 1, so its cells start at 5 * 16384.
    return (uint32_t)(random_card.page & 31) * 16384 + (addr & 0x3FFF);
}

static void guard_cycles() {
    if (++random_card.frame_cycles > random_card.cycle_limit)
        throw SimError("the program does not come to an end");
}

uint8_t random_frame_read(void*, uint32_t addr) {
    guard_cycles();
    int bank = random_card.page >> 5;
    uint8_t stored = random_card.mem[bank][cell(addr)];
    switch (random_card.mode[bank]) {
        case MODE_HEALTHY:
            return stored;
        case MODE_RANDOM:
            return random_next_byte();
        case MODE_NOISE:
            return (random_next_byte() & 0x3F) ? stored : (uint8_t)(stored ^ random_next_byte());
        case MODE_CONSTANT:
            return random_card.constant[bank];
        case MODE_STUCK:
            return (uint8_t)((stored & random_card.stuck_and[bank]) | random_card.stuck_or[bank]);
        case MODE_ALIAS:
            return random_card.mem[bank][cell(addr) & ~0x1000u];
    }
    return stored;
}

void random_frame_write(void*, uint32_t addr, uint8_t value) {
    guard_cycles();
    int bank = random_card.page >> 5;
    uint32_t c = cell(addr);
    // Reads drop the same address bit, so offsets 0x0000 and 0x1000 share a cell.
    if (random_card.mode[bank] == MODE_ALIAS) c &= ~0x1000u;
    random_card.mem[bank][c] = value;
}
