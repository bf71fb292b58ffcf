// The platform layer of the native build: every call goes to the simulated PC.
#include <strings.h>

#include "platform/libc.h"
#include "platform/platform.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/dos_console.h"

uint8_t plat_inb(uint16_t port) { return simbus_port_read(port); }

void plat_outb(uint16_t port, uint8_t value) { simbus_port_write(port, value); }

uint8_t plat_peek(uint16_t seg, uint16_t off) {
    return simbus_mem_read(((uint32_t)seg << 4) + off);
}

void plat_poke(uint16_t seg, uint16_t off, uint8_t value) {
    simbus_mem_write(((uint32_t)seg << 4) + off, value);
}

// The far segment, and when it starts on a memory block's boundary (a page
// frame does) that block: offsets below `far_block_limit` then fall in it
// and skip the address arithmetic. The block's storage is still looked up
// on every cycle, since the card changes it on every page select.
static uint16_t far_seg;
static uint32_t far_block;
static uint32_t far_block_limit;

void plat_far_select(uint16_t seg) {
    far_seg = seg;
    uint32_t linear = (uint32_t)seg << 4;
    far_block = linear >> SIM_BLOCK_SHIFT;
    far_block_limit = linear & (SIM_BLOCK_SIZE - 1) ? 0 : SIM_BLOCK_SIZE;
}

uint8_t plat_far_peek(uint16_t off) {
    if (off < far_block_limit) return simbus_mem_read_in(far_block, off);
    return plat_peek(far_seg, off);
}

void plat_far_poke(uint16_t off, uint8_t value) {
    if (off < far_block_limit)
        simbus_mem_write_in(far_block, off, value);
    else
        plat_poke(far_seg, off, value);
}

void plat_video_set_mode(uint8_t mode) {
    SimRegs r = {};
    r.ax = mode;
    simbios_int10(r);
}

void plat_video_get_font(uint8_t which, uint16_t* seg, uint16_t* off) {
    SimRegs r = {};
    r.ax = 0x1130;
    r.bx = (uint16_t)(which << 8);
    simbios_int10(r);
    *seg = r.es;
    *off = r.bp;
}

int plat_key_waiting(void) { return simcon_status(); }

uint8_t plat_key_read(void) { return simcon_read(); }

void plat_exit(uint8_t code) { simcon_exit(code); }

int strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
