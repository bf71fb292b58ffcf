// The KX77 MEMORIX card: its register block, page register, eight banks of
// 512 KB, the page frame, and the faults a bank can be given.
#ifndef SIMPC_CARD_H
#define SIMPC_CARD_H

#include <cstdint>

enum SimFaultKind : uint8_t {
    SIM_FAULT_NONE,
    SIM_FAULT_FLOAT,       // not driven: reads 0xFF, writes lost
    SIM_FAULT_DEAD,        // reads 0x00, writes lost
    SIM_FAULT_STUCK_HIGH,  // bits of `mask` read as 1
    SIM_FAULT_STUCK_LOW,   // bits of `mask` read as 0
    SIM_FAULT_ADDR,        // address line `line` open, reads as 0
    SIM_FAULT_FLIP         // the byte at `addr` reads with `mask` inverted
};

struct SimFault {
    SimFaultKind kind;
    uint8_t mask;
    uint8_t line;
    uint32_t addr;  // inside the bank: page within bank x 16384 + offset
};

enum { SIMCARD_BANKS = 8, SIMCARD_BANK_SIZE = 512 * 1024, SIMCARD_PAGE_SIZE = 16384 };

struct SimCardConfig {
    bool present;
    uint16_t base;
    uint8_t hw_version;
    uint8_t build_id;
    uint8_t bank_mask;
    uint16_t frame_seg;  // 0xD000, 0xE000 or 0 for none
    uint8_t dip_low;     // switches 1-4
    uint8_t dip_high;    // switches 5-6
    SimFault faults[SIMCARD_BANKS];
};

// base 0x268, hw 1.1, firmware 0.8, banks 0-3, frame at D000h, switches to match.
extern const SimCardConfig SIMCARD_DEFAULTS;

struct SimCard {
    SimCardConfig cfg;
    uint8_t page;
    uint64_t page_writes;  // every write of the page register
    uint32_t junk;         // drives the undefined register bits
    uint8_t* cur_page;     // storage of the selected page, null when not installed
    const SimFault* cur_fault;
    // Called after every write of the page register, with the count so far.
    void (*on_page_write)(uint64_t page_writes);
    // When set, called on every page-frame cycle; the frame then has no
    // direct storage, so every cycle reaches the handlers.
    void (*on_frame_cycle)();
    uint8_t mem[SIMCARD_BANKS][SIMCARD_BANK_SIZE];
};

extern SimCard simcard;

// The DIP switches a card would have set for this base and frame.
uint8_t simcard_dip_for_base(uint16_t base);
uint8_t simcard_dip_for_frame(uint16_t frame_seg);

// Puts the card on the bus (when cfg.present); memory starts zeroed.
void simcard_attach(const SimCardConfig& cfg);

// Sets or clears the page-frame cycle hook (see SimCard::on_frame_cycle).
void simcard_set_frame_cycle_hook(void (*hook)());

// The byte a bank holds at `addr` (inside the bank), as stored, without faults.
uint8_t simcard_peek_bank(int bank, uint32_t addr);

#endif
