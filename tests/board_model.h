// A small model of the board in front of the card's storage, for the tests
// of the card-wide check: every bank shares address and data lines, only CE
// is per bank and is decoded from bits 5-7 of the page register.
// Page-register bits can be stuck or bridged, a CE stuck active or two CEs
// shorted; where several chips drive a read the bus gives the AND of their
// bytes. The chips are the card's own storage. It is its own file so that
// its per-cycle handlers are optimised like the code under test.
#ifndef TESTS_BOARD_MODEL_H
#define TESTS_BOARD_MODEL_H

#include <cstdint>

struct BoardModel {
    uint16_t base;
    uint8_t stuck_high, stuck_low;  // page-register bits
    int bridge_a, bridge_b;         // page-register bits bridged, -1 for none
    bool bridge_or;                 // wired-OR, else wired-AND
    int ce_active;                  // bank whose CE is always on, -1 for none
    int short_a, short_b;           // banks whose CEs are shorted, -1 for none
    uint8_t page;                   // the page the chips see
    uint32_t frame;                 // the page frame's linear address
};

extern BoardModel board;

// Frame cycles through the model to the card's chips.
uint8_t board_read(void*, uint32_t addr);
void board_write(void*, uint32_t addr, uint8_t value);
// After the page changes: a page that one chip alone serves is that chip's
// storage, which the bus then reads and writes directly, each access still
// a counted bus cycle; any other page goes through board_read/board_write.
void board_map_page();
// The card's register block with the page register's write seen by the
// model first; `ctx` is the card's own port device.
uint8_t board_port_read(void* ctx, uint16_t port);
void board_port_write(void*, uint16_t port, uint8_t value);

#endif
