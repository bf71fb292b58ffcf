// The VGA of the simulated PC: the state shared by its register groups
// (general registers, sequencer, graphics controller, attribute controller,
// DAC), its four planes of video memory, and the picture a monitor shows.
// Each group has its own source; this header is what they have in common.
#ifndef SIMPC_VGA_H
#define SIMPC_VGA_H

#include <cstdint>

enum {
    SIMVGA_PLANES = 4,
    SIMVGA_PLANE_SIZE = 65536,
    SIMVGA_SEQ_REGS = 5,
    SIMVGA_GC_REGS = 9,
    SIMVGA_ATTR_REGS = 21,
    SIMVGA_DAC_ENTRIES = 256,
    // The picture: 640x480 in 16 colours, 80 bytes a row in each plane.
    SIMVGA_WIDTH = 640,
    SIMVGA_HEIGHT = 480,
    SIMVGA_ROW_BYTES = 80
};

// Sequencer register indexes (port 3C5h).
enum : uint8_t {
    SEQ_RESET = 0x00,
    SEQ_CLOCKING_MODE = 0x01,  // bit 5: screen off
    SEQ_MAP_MASK = 0x02,       // planes a CPU write reaches
    SEQ_CHAR_MAP_SELECT = 0x03,
    SEQ_MEMORY_MODE = 0x04  // bit 2: odd/even write addressing off
};

// Graphics controller register indexes (port 3CFh).
enum : uint8_t {
    GC_SET_RESET = 0x00,
    GC_ENABLE_SET_RESET = 0x01,
    GC_COLOR_COMPARE = 0x02,
    GC_DATA_ROTATE = 0x03,  // bits 0-2 rotate count, bits 3-4 function
    GC_READ_MAP_SELECT = 0x04,
    GC_MODE = 0x05,  // bits 0-1 write mode, bit 3 read mode, bit 4 odd/even
    GC_MISC = 0x06,  // bit 0 graphics, bits 2-3 memory map select
    GC_COLOR_DONT_CARE = 0x07,
    GC_BIT_MASK = 0x08
};

// Attribute controller register indexes (through port 3C0h).
enum : uint8_t {
    ATTR_PALETTE_FIRST = 0x00,  // 00h-0Fh: the 16 palette registers
    ATTR_MODE_CONTROL = 0x10,   // bit 7: Color Select bits 0-1 give DAC bits 4-5
    ATTR_OVERSCAN = 0x11,
    ATTR_COLOR_PLANE_ENABLE = 0x12,
    ATTR_PEL_PANNING = 0x13,
    ATTR_COLOR_SELECT = 0x14,
    ATTR_ADDRESS_PAS = 0x20  // address bit 5: the palette belongs to the display
};

// Data Rotate / Function Select, bits 3-4.
enum : uint8_t { GC_FUNC_REPLACE = 0, GC_FUNC_AND = 1, GC_FUNC_OR = 2, GC_FUNC_XOR = 3 };

// What the video memory handlers need of the registers, worked out by
// simvga_mem_derive whenever a sequencer or graphics controller register
// changes, so that an access does not decode them again. A "planes" word
// holds the four planes side by side, plane p in bits 8p to 8p + 7.
struct SimVgaMemState {
    uint32_t window_first;  // CPU address of plane offset 0 (GC_MISC bits 2-3)
    uint32_t window_size;   // bytes decoded from there; 128 KB wraps over the planes
    bool odd_even_write;    // address bit 0 picks planes 0 and 2 or 1 and 3
    bool odd_even_read;     // address bit 0 picks the read map within its pair
    bool read_compare;      // read mode 1
    uint8_t read_map;
    uint8_t write_mode;
    uint8_t rotate;
    uint8_t function;
    uint32_t map_mask;  // planes words: FFh in each plane a write reaches
    uint32_t set_reset;
    uint32_t enable_set_reset;
    uint32_t bit_mask;
    uint32_t compare;
    uint32_t dont_care;  // FFh in each plane that read mode 1 compares
    // What the program's drawing does all the time: write mode 0, Set/Reset
    // on every plane, the new value replacing the old, all planes written.
    // A write then keeps the latches outside the Bit Mask and paints
    // Set/Reset inside it, whatever byte the CPU writes.
    bool set_reset_fill;
    uint32_t fill_paint;  // set_reset & bit_mask
};

// The programmable registers, as a BIOS mode table or a reset holds them.
struct SimVgaRegs {
    uint8_t misc_output;
    uint8_t seq[SIMVGA_SEQ_REGS];
    uint8_t gc[SIMVGA_GC_REGS];
    uint8_t attr[SIMVGA_ATTR_REGS];
};

struct SimVga {
    SimVgaRegs regs;

    uint8_t seq_index;
    uint8_t gc_index;

    // Attribute controller: port 3C0h takes an address and a data byte in
    // turn; `attr_data_next` says which comes next.
    bool attr_data_next;
    uint8_t attr_address;  // index in bits 0-4, Palette Address Source in bit 5

    // DAC: each entry red, green, blue as 6-bit levels.
    uint8_t dac[SIMVGA_DAC_ENTRIES][3];
    uint8_t dac_write_index;
    uint8_t dac_read_index;
    uint8_t dac_write_step;  // 0 red, 1 green, 2 blue
    uint8_t dac_read_step;
    uint8_t dac_pending[3];  // an entry is stored once its blue has arrived
    bool dac_reading;        // the last index written was 3C7h's
    uint8_t pel_mask;

    uint32_t status_reads;  // drives the retrace bits of input status 1

    SimVgaMemState mem;

    // Video memory and the latches as planes words (see SimVgaMemState).
    uint32_t latches;
    uint32_t planes[SIMVGA_PLANE_SIZE];
};

extern SimVga simvga;

// Byte `off` of plane `plane`.
inline uint8_t simvga_plane_byte(int plane, uint32_t off) {
    return (uint8_t)(simvga.planes[off] >> (8 * plane));
}

inline void simvga_set_plane_byte(int plane, uint32_t off, uint8_t value) {
    uint32_t shift = 8 * (uint32_t)plane;
    simvga.planes[off] = (simvga.planes[off] & ~(0xFFu << shift)) | (uint32_t)value << shift;
}

inline uint8_t simvga_latch_byte(int plane) { return (uint8_t)(simvga.latches >> (8 * plane)); }

// Works SimVga::mem out again from the registers; whoever changes a
// sequencer or graphics controller register calls it, or for Set/Reset or
// Bit Mask alone, the cheaper call that updates what depends on it.
void simvga_mem_derive();
void simvga_mem_set_reset_changed();
void simvga_mem_bit_mask_changed();

// What the adapter holds after a reset: planar 640x480 addressing at A000h,
// write mode 0 into all planes, the identity palette with the display
// blanked (Palette Address Source clear) and a black DAC. The BIOS sets a
// real video mode on top of this at start-up.
extern const SimVgaRegs SIMVGA_DEFAULTS;

// Puts the VGA on the bus (ports 3C0h-3CFh, 3DAh and memory A0000h-BFFFFh)
// and resets it to SIMVGA_DEFAULTS with cleared planes.
void simvga_attach();

// Per register group: claim the group's ports.
void simvga_general_attach();
void simvga_seq_attach();
void simvga_gc_attach();
void simvga_attr_attach();
void simvga_dac_attach();
void simvga_mem_attach();

// The picture the monitor shows, SIMVGA_WIDTH x SIMVGA_HEIGHT pixels of
// red, green, blue bytes, row by row from the top left.
void simvga_render(uint8_t* rgb);

// The 8-bit level a monitor shows for a 6-bit DAC level.
inline uint8_t simvga_widen(uint8_t level) {
    level &= 0x3F;
    return (uint8_t)(level << 2 | level >> 4);
}

#endif
