// The simulated PC for tests of the program's own code, put together
// without the bench's command line: the bus, the card, the VGA, the ROM
// with its 8x8 font, the video BIOS and the DOS console (no keys), as a
// bench run has them. Tests of whole runs use bench_harness.h instead.
#ifndef TESTS_PROGRAM_PC_H
#define TESTS_PROGRAM_PC_H

#include <cstdint>

#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/rom.h"
#include "simpc/vga.h"

// The default card (base 0x268, firmware 0.8) with `banks` fitted and its
// frame at `frame_seg` (0: none), the frame switches set to match.
inline SimCardConfig test_card(uint8_t banks = 0x0F, uint16_t frame_seg = 0xD000) {
    SimCardConfig card = SIMCARD_DEFAULTS;
    card.bank_mask = banks;
    card.frame_seg = frame_seg;
    card.dip_high = simcard_dip_for_frame(frame_seg);
    return card;
}

// Chip faults as the card takes them, for the kinds the program tests use.
inline SimFault chip_fault(SimFaultKind kind) {
    SimFault f = {};
    f.kind = kind;
    return f;
}
inline SimFault chip_stuck_low(uint8_t mask) {
    SimFault f = chip_fault(SIM_FAULT_STUCK_LOW);
    f.mask = mask;
    return f;
}
inline SimFault chip_flip(uint32_t addr, uint8_t mask) {
    SimFault f = chip_fault(SIM_FAULT_FLIP);
    f.addr = addr;
    f.mask = mask;
    return f;
}
inline SimFault chip_address_open(uint8_t line) {
    SimFault f = chip_fault(SIM_FAULT_ADDR);
    f.line = line;
    return f;
}

// A fresh machine with `card` on the bus.
inline void attach_program_pc(const SimCardConfig& card) {
    simbus_reset();
    simcard_attach(card);
    simvga_attach();
    simrom_attach();
    simbios_attach();
    simcon_reset();
    simcon.page_writes = [] { return simcard.page_writes; };
}

#endif
