// The board model of the card-wide check's tests (see board_model.h).
#include "tests/board_model.h"

#include "simpc/bus.h"
#include "simpc/card.h"

BoardModel board;

static uint8_t board_page(uint8_t written) {
    uint8_t p = (uint8_t)((written | board.stuck_high) & ~board.stuck_low);
    if (board.bridge_a >= 0) {
        int a = (p >> board.bridge_a) & 1, b = (p >> board.bridge_b) & 1;
        int both = board.bridge_or ? (a | b) : (a & b);
        p = (uint8_t)(p & ~((1 << board.bridge_a) | (1 << board.bridge_b)));
        p = (uint8_t)(p | both << board.bridge_a | both << board.bridge_b);
    }
    return p;
}

// The banks whose chips are enabled for the current page.
static uint8_t enabled_chips() {
    int bank = board.page >> 5;
    uint8_t on = (uint8_t)(1 << bank);
    if (board.ce_active >= 0) on |= (uint8_t)(1 << board.ce_active);
    if (bank == board.short_a || bank == board.short_b)
        on |= (uint8_t)(1 << board.short_a | 1 << board.short_b);
    return on & simcard.cfg.bank_mask;
}

static uint32_t chip_addr(uint32_t addr) {
    return (uint32_t)(board.page & 31) * SIMCARD_PAGE_SIZE + (addr & (SIMCARD_PAGE_SIZE - 1));
}

uint8_t board_read(void*, uint32_t addr) {
    uint8_t value = 0xFF;  // nothing driving: the bus floats high
    uint8_t on = enabled_chips();
    for (int b = 0; b < 8; b++)
        if ((on >> b) & 1) value &= simcard.mem[b][chip_addr(addr)];
    return value;
}

void board_write(void*, uint32_t addr, uint8_t value) {
    uint8_t on = enabled_chips();
    for (int b = 0; b < 8; b++)
        if ((on >> b) & 1) simcard.mem[b][chip_addr(addr)] = value;
}

void board_map_page() {
    uint8_t on = enabled_chips();
    uint8_t* plain = nullptr;
    if (on && !(on & (on - 1)))
        plain = &simcard.mem[__builtin_ctz(on)][(uint32_t)(board.page & 31) * SIMCARD_PAGE_SIZE];
    simbus_set_direct(board.frame, plain, plain);
}

uint8_t board_port_read(void* ctx, uint16_t port) {
    const SimPortDevice* card = static_cast<const SimPortDevice*>(ctx);
    return card->read(card->ctx, port);
}

void board_port_write(void*, uint16_t port, uint8_t value) {
    if (port != board.base) return;
    board.page = board_page(value);
    board_map_page();
}
