// The platform layer of the native build: every call goes to the simulated PC.
#include <strings.h>

#include "platform/libc.h"
#include "platform/platform.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/clock.h"
#include "simpc/dos_console.h"

// Exact: the bus makes a run the same cycles, counters and log as that many
// plat_poke.
void plat_poke_run(uint16_t seg, uint16_t off, uint16_t count, uint8_t value) {
    uint32_t base = (uint32_t)seg << 4;
    uint32_t before_wrap = 0x10000u - off;
    if (count <= before_wrap) {
        simbus_mem_write_run(base + off, count, value);
        return;
    }
    simbus_mem_write_run(base + off, before_wrap, value);
    simbus_mem_write_run(base, count - before_wrap, value);
}

[[gnu::noinline]] uint8_t plat_far_peek_cycle(uint16_t seg, uint16_t off) {
    return plat_peek(seg, off);
}

[[gnu::noinline]] void plat_far_poke_cycle(uint16_t seg, uint16_t off, uint8_t value) {
    plat_poke(seg, off, value);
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

uint32_t plat_ticks(void) { return simclock_ticks(); }

void plat_idle(void) { simclock_idle(); }

void plat_exit(uint8_t code) { simcon_exit(code); }

int strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
