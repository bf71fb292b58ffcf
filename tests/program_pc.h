// The simulated PC for tests of the program's own code, put together
// without the bench's command line: the bus, the card, the VGA, the ROM
// with its 8x8 font, the video BIOS and the DOS console with its scripted
// keys, as a bench run has them; and the program run on it. Tests of whole
// bench runs (both builds, the bench's options) use bench_harness.h.
#ifndef TESTS_PROGRAM_PC_H
#define TESTS_PROGRAM_PC_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"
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

// No card on the bus: only the test's own devices answer.
inline SimCardConfig no_card() {
    SimCardConfig card = SIMCARD_DEFAULTS;
    card.present = false;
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

// A key the console gets at the `at_pages`-th page-register write; an
// extended key is two codes, 0xE0 and its own.
inline constexpr uint8_t PC_KEY_ESC = 27;
inline SimScriptedKey key_at(uint64_t at_pages, uint8_t code) {
    return SimScriptedKey{{code, 0}, 1, at_pages};
}
inline SimScriptedKey extended_key_at(uint64_t at_pages, uint8_t code) {
    return SimScriptedKey{{0xE0, code}, 2, at_pages};
}

// A fresh machine with `card` on the bus and `keys` scripted.
inline void attach_program_pc(const SimCardConfig& card,
                              const std::vector<SimScriptedKey>& keys = {}) {
    simbus_reset();
    simcard_attach(card);
    simvga_attach();
    simrom_attach();
    simbios_attach();
    simcon_reset();
    simcon.script = keys;
    simcon.page_writes = [] { return simcard.page_writes; };
}

// Runs the program with the command line `words` on the machine attached;
// its exit code, and its standard output in `out`.
inline int run_app(std::vector<std::string> words, std::string* out) {
    static char program_name[] = "BANKTEST";
    std::vector<char*> argv{program_name};
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    testing::internal::CaptureStdout();
    int code = app_main((int)argv.size() - 1, argv.data());
    fflush(stdout);
    *out = testing::internal::GetCapturedStdout();
    return code;
}

#endif
