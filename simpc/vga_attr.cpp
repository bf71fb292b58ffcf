// The VGA attribute controller: one port, 3C0h, takes an address and then a
// data byte; 3C1h reads the addressed register. The palette registers
// 00h-0Fh map a pixel's four plane bits to a 6-bit DAC index.
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint16_t { PORT_ATTR_WRITE = 0x3C0, PORT_ATTR_READ = 0x3C1 };

// The bits each register keeps; the others read back as 0.
static uint8_t attr_writable(uint8_t index) {
    if (index < ATTR_MODE_CONTROL) return 0x3F;  // palette registers: 6-bit indexes
    switch (index) {
        case ATTR_MODE_CONTROL:
            return 0xEF;
        case ATTR_OVERSCAN:
            return 0xFF;
        case ATTR_COLOR_PLANE_ENABLE:
            return 0x3F;
        case ATTR_PEL_PANNING:
            return 0x0F;
        case ATTR_COLOR_SELECT:
            return 0x0F;
    }
    return 0x00;
}

// Each port has its own handlers, so a cycle needs no switch on the port.
static uint8_t read_p3c0(void*, uint16_t) { return simvga.attr_address; }

static uint8_t read_p3c1(void*, uint16_t) {
    uint8_t i = simvga.attr_address & 0x1F;
    if (i >= SIMVGA_ATTR_REGS) return 0x00;
    return simvga.regs.attr[i];
}

// Address and data alternate; reading 3DAh (vga_general.cpp) makes the next
// byte an address again.
static void write_p3c0(void*, uint16_t, uint8_t value) {
    if (!simvga.attr_data_next) {
        simvga.attr_address = value & 0x3F;
        simvga.attr_data_next = true;
        return;
    }
    simvga.attr_data_next = false;
    uint8_t i = simvga.attr_address & 0x1F;
    if (i >= SIMVGA_ATTR_REGS) return;
    simvga.regs.attr[i] = value & attr_writable(i);
}

void simvga_attr_attach() {
    simbus_claim_ports(PORT_ATTR_WRITE, PORT_ATTR_WRITE, read_p3c0, write_p3c0, nullptr);
    simbus_claim_ports(PORT_ATTR_READ, PORT_ATTR_READ, read_p3c1, nullptr, nullptr);
}
