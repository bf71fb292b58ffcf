// The VGA DAC: 256 colours of three 6-bit levels. 3C8h sets the write
// index, 3C7h the read index, 3C9h moves red, green and blue in turn and
// steps to the next entry after blue; 3C6h is the pixel mask.
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint16_t {
    PORT_DAC_PEL_MASK = 0x3C6,
    PORT_DAC_READ_INDEX = 0x3C7,  // read: the DAC state
    PORT_DAC_WRITE_INDEX = 0x3C8,
    PORT_DAC_DATA = 0x3C9
};

static uint8_t read_p3c9() {
    uint8_t level = simvga.dac[simvga.dac_read_index][simvga.dac_read_step];
    if (++simvga.dac_read_step == 3) {
        simvga.dac_read_step = 0;
        simvga.dac_read_index++;  // wraps from FFh to 00h
    }
    return level;
}

// A real DAC stores an entry only when all three levels have arrived.
static void write_p3c9(uint8_t value) {
    simvga.dac_pending[simvga.dac_write_step] = value & 0x3F;
    if (++simvga.dac_write_step < 3) return;
    simvga.dac_write_step = 0;
    for (int c = 0; c < 3; c++) simvga.dac[simvga.dac_write_index][c] = simvga.dac_pending[c];
    simvga.dac_write_index++;
}

static uint8_t vga_dac_in(void*, uint16_t port) {
    switch (port) {
        case PORT_DAC_PEL_MASK:
            return simvga.pel_mask;
        case PORT_DAC_READ_INDEX:
            return simvga.dac_reading ? 0x03 : 0x00;
        case PORT_DAC_WRITE_INDEX:
            return simvga.dac_write_index;
        case PORT_DAC_DATA:
            return read_p3c9();
    }
    return 0xFF;
}

static void vga_dac_out(void*, uint16_t port, uint8_t value) {
    switch (port) {
        case PORT_DAC_PEL_MASK:
            simvga.pel_mask = value;
            break;
        case PORT_DAC_READ_INDEX:
            simvga.dac_read_index = value;
            simvga.dac_read_step = 0;
            simvga.dac_reading = true;
            break;
        case PORT_DAC_WRITE_INDEX:
            simvga.dac_write_index = value;
            simvga.dac_write_step = 0;
            simvga.dac_reading = false;
            break;
        case PORT_DAC_DATA:
            write_p3c9(value);
            break;
    }
}

void simvga_dac_attach() {
    simbus_claim_ports(PORT_DAC_PEL_MASK, PORT_DAC_DATA, vga_dac_in, vga_dac_out, nullptr);
}
