// The VGA DAC: 256 colours of three 6-bit levels. 3C8h sets the write
// index, 3C7h the read index, 3C9h moves red, green and blue in turn and
// steps to the next entry after blue; 3C6h is the pixel mask.
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint16_t {
    PORT_DAC_PEL_MASK = 0x3C6,
    PORT_DAC_READ_INDEX = 0x3C7,
    PORT_DAC_WRITE_INDEX = 0x3C8,
    PORT_DAC_DATA = 0x3C9
};

// Each port has its own handlers, so a cycle needs no switch on the port.
static uint8_t read_p3c6(void*, uint16_t) { return simvga.pel_mask; }

static void write_p3c6(void*, uint16_t, uint8_t value) { simvga.pel_mask = value; }

// Read: the DAC state, 03h while reading, 00h while writing.
static uint8_t read_p3c7(void*, uint16_t) { return simvga.dac_reading ? 0x03 : 0x00; }

static void write_p3c7(void*, uint16_t, uint8_t value) {
    simvga.dac_read_index = value;
    simvga.dac_read_step = 0;
    simvga.dac_reading = true;
}

static uint8_t read_p3c8(void*, uint16_t) { return simvga.dac_write_index; }

static void write_p3c8(void*, uint16_t, uint8_t value) {
    simvga.dac_write_index = value;
    simvga.dac_write_step = 0;
    simvga.dac_reading = false;
}

static uint8_t read_p3c9(void*, uint16_t) {
    uint8_t level = simvga.dac[simvga.dac_read_index][simvga.dac_read_step];
    if (++simvga.dac_read_step == 3) {
        simvga.dac_read_step = 0;
        simvga.dac_read_index++;  // wraps from FFh to 00h
    }
    return level;
}

// A real DAC stores an entry only when all three levels have arrived.
static void write_p3c9(void*, uint16_t, uint8_t value) {
    simvga.dac_pending[simvga.dac_write_step] = value & 0x3F;
    if (++simvga.dac_write_step < 3) return;
    simvga.dac_write_step = 0;
    for (int c = 0; c < 3; c++) simvga.dac[simvga.dac_write_index][c] = simvga.dac_pending[c];
    simvga.dac_write_index++;
}

void simvga_dac_attach() {
    simbus_claim_ports(PORT_DAC_PEL_MASK, PORT_DAC_PEL_MASK, read_p3c6, write_p3c6, nullptr);
    simbus_claim_ports(PORT_DAC_READ_INDEX, PORT_DAC_READ_INDEX, read_p3c7, write_p3c7, nullptr);
    simbus_claim_ports(PORT_DAC_WRITE_INDEX, PORT_DAC_WRITE_INDEX, read_p3c8, write_p3c8, nullptr);
    simbus_claim_ports(PORT_DAC_DATA, PORT_DAC_DATA, read_p3c9, write_p3c9, nullptr);
}
