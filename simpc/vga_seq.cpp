// The VGA sequencer: index at 3C4h, data at 3C5h (Reset, Clocking Mode, Map
// Mask, Character Map Select, Memory Mode).
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint16_t { PORT_SEQ_INDEX = 0x3C4, PORT_SEQ_DATA = 0x3C5 };

// The bits each register keeps; the others read back as 0.
static const uint8_t SEQ_WRITABLE[SIMVGA_SEQ_REGS] = {
    0x03,  // SEQ_RESET
    0x3D,  // SEQ_CLOCKING_MODE
    0x0F,  // SEQ_MAP_MASK
    0x3F,  // SEQ_CHAR_MAP_SELECT
    0x0E,  // SEQ_MEMORY_MODE
};

// Each port has its own handlers, so a cycle needs no switch on the port.
static uint8_t read_p3c4(void*, uint16_t) { return simvga.seq_index; }

static void write_p3c4(void*, uint16_t, uint8_t value) { simvga.seq_index = value & 0x07; }

static uint8_t read_p3c5(void*, uint16_t) {
    if (simvga.seq_index >= SIMVGA_SEQ_REGS) return 0xFF;
    return simvga.regs.seq[simvga.seq_index];
}

static void write_p3c5(void*, uint16_t, uint8_t value) {
    uint8_t i = simvga.seq_index;
    if (i >= SIMVGA_SEQ_REGS) return;  // 05h-07h are not decoded
    simvga.regs.seq[i] = value & SEQ_WRITABLE[i];
    simvga_mem_derive();
}

void simvga_seq_attach() {
    simbus_claim_ports(PORT_SEQ_INDEX, PORT_SEQ_INDEX, read_p3c4, write_p3c4, nullptr);
    simbus_claim_ports(PORT_SEQ_DATA, PORT_SEQ_DATA, read_p3c5, write_p3c5, nullptr);
}
