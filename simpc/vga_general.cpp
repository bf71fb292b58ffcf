// The VGA's general registers (Miscellaneous Output, Input Status 1) and the
// attach that brings the whole adapter up in its reset state.
#include <cstring>

#include "simpc/bus.h"
#include "simpc/vga.h"

SimVga simvga;

const SimVgaRegs SIMVGA_DEFAULTS = {
    0xE3,  // Miscellaneous Output: colour addressing (3Dxh), RAM enabled
    {
        0x03,  // SEQ_RESET: running
        0x01,  // SEQ_CLOCKING_MODE: 8-dot characters, screen on
        0x0F,  // SEQ_MAP_MASK: all planes
        0x00,  // SEQ_CHAR_MAP_SELECT
        0x06,  // SEQ_MEMORY_MODE: extended memory, odd/even off
    },
    {
        0x00,  // GC_SET_RESET
        0x00,  // GC_ENABLE_SET_RESET
        0x00,  // GC_COLOR_COMPARE
        0x00,  // GC_DATA_ROTATE: no rotation, replace
        0x00,  // GC_READ_MAP_SELECT
        0x00,  // GC_MODE: write mode 0, read mode 0
        0x05,  // GC_MISC: graphics, 64 KB at A0000h
        0x0F,  // GC_COLOR_DONT_CARE: all planes compared
        0xFF,  // GC_BIT_MASK
    },
    {
        0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,  // palette: identity
        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,  //
        0x01,                                            // ATTR_MODE_CONTROL: graphics
        0x00,                                            // ATTR_OVERSCAN
        0x0F,                                            // ATTR_COLOR_PLANE_ENABLE
        0x00,                                            // ATTR_PEL_PANNING
        0x00,                                            // ATTR_COLOR_SELECT
    },
};

enum : uint16_t {
    PORT_MISC_WRITE = 0x3C2,
    PORT_FEATURE_READ = 0x3CA,
    PORT_MISC_READ = 0x3CC,
    PORT_INPUT_STATUS_1 = 0x3DA
};

// Input status 1 pretends a frame lasts 64 reads: the display-enable bit
// toggles on every read (horizontal blanking), the last four reads of a
// frame are the vertical retrace. Code that waits for either gets it soon.
enum { STATUS_READS_PER_FRAME = 64, STATUS_RETRACE_READS = 4 };

static uint8_t input_status_1() {
    uint32_t step = simvga.status_reads++ % STATUS_READS_PER_FRAME;
    if (step >= STATUS_READS_PER_FRAME - STATUS_RETRACE_READS) return 0x09;
    return (uint8_t)(step & 1);
}

// Each port has its own handlers, so a cycle needs no switch on the port.
static void write_p3c2(void*, uint16_t, uint8_t value) { simvga.regs.misc_output = value; }

static uint8_t read_p3ca(void*, uint16_t) { return 0x00; }

static uint8_t read_p3cc(void*, uint16_t) { return simvga.regs.misc_output; }

// Reading input status 1 is how software finds the attribute controller's
// flip-flop in a known state.
static uint8_t read_p3da(void*, uint16_t) {
    simvga.attr_data_next = false;
    return input_status_1();
}

void simvga_general_attach() {
    simbus_claim_ports(PORT_MISC_WRITE, PORT_MISC_WRITE, nullptr, write_p3c2, nullptr);
    simbus_claim_ports(PORT_FEATURE_READ, PORT_FEATURE_READ, read_p3ca, nullptr, nullptr);
    simbus_claim_ports(PORT_MISC_READ, PORT_MISC_READ, read_p3cc, nullptr, nullptr);
    simbus_claim_ports(PORT_INPUT_STATUS_1, PORT_INPUT_STATUS_1, read_p3da, nullptr, nullptr);
}

void simvga_attach() {
    std::memset(&simvga, 0, sizeof simvga);
    simvga.regs = SIMVGA_DEFAULTS;
    simvga.pel_mask = 0xFF;
    simvga_general_attach();
    simvga_seq_attach();
    simvga_gc_attach();
    simvga_attr_attach();
    simvga_dac_attach();
    simvga_mem_attach();
}
