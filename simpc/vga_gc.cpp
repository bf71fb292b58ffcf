// The VGA graphics controller: index at 3CEh, data at 3CFh. Its registers
// steer every CPU access to video memory (see vga_mem.cpp).
#include "simpc/bus.h"
#include "simpc/vga.h"

enum : uint16_t { PORT_GC_INDEX = 0x3CE, PORT_GC_DATA = 0x3CF };

// The bits each register keeps; the others read back as 0.
static const uint8_t GC_WRITABLE[SIMVGA_GC_REGS] = {
    0x0F,  // GC_SET_RESET
    0x0F,  // GC_ENABLE_SET_RESET
    0x0F,  // GC_COLOR_COMPARE
    0x1F,  // GC_DATA_ROTATE
    0x03,  // GC_READ_MAP_SELECT
    0x7B,  // GC_MODE (bit 2 is not used)
    0x0F,  // GC_MISC
    0x0F,  // GC_COLOR_DONT_CARE
    0xFF,  // GC_BIT_MASK
};

// Each port has its own handlers, so a cycle needs no switch on the port.
static uint8_t read_p3ce(void*, uint16_t) { return simvga.gc_index; }

static void write_p3ce(void*, uint16_t, uint8_t value) { simvga.gc_index = value & 0x0F; }

static uint8_t read_p3cf(void*, uint16_t) {
    if (simvga.gc_index >= SIMVGA_GC_REGS) return 0xFF;
    return simvga.regs.gc[simvga.gc_index];
}

static void write_p3cf(void*, uint16_t, uint8_t value) {
    uint8_t i = simvga.gc_index;
    if (i >= SIMVGA_GC_REGS) return;  // 09h-0Fh are not decoded
    simvga.regs.gc[i] = value & GC_WRITABLE[i];
    // The drawing writes these two all the time; they touch little.
    if (i == GC_SET_RESET)
        simvga_mem_set_reset_changed();
    else if (i == GC_BIT_MASK)
        simvga_mem_bit_mask_changed();
    else
        simvga_mem_derive();
}

void simvga_gc_attach() {
    simbus_claim_ports(PORT_GC_INDEX, PORT_GC_INDEX, read_p3ce, write_p3ce, nullptr);
    simbus_claim_ports(PORT_GC_DATA, PORT_GC_DATA, read_p3cf, write_p3cf, nullptr);
}
