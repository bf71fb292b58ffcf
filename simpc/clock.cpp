// The simulated clock and the BIOS and DOS calls that read and move it.
#include "simpc/clock.h"

#include <cstdio>

#include "simpc/bus.h"

SimClock simclock;

void simclock_reset() { simclock = SimClock{0, 0, 0, nullptr, nullptr}; }

uint64_t simclock_now_ns() {
    if (simclock.source_ns) return simclock.source_ns();
    return (uint64_t)simbus.cycles * SIMCLOCK_CYCLE_NS + simclock.idle_ns;
}

// Ticks are whole periods of the timer since the start; the product takes
// 128 bits past a day or so of simulated time.
static uint64_t ticks_at(uint64_t ns) {
    return (uint64_t)((unsigned __int128)ns * SIMCLOCK_TIMER_HZ /
                      (SIMCLOCK_TIMER_DIVISOR * 1000000000ull));
}

// The first nanosecond of tick `tick`, rounded up.
static uint64_t tick_start_ns(uint64_t tick) {
    uint64_t scale = SIMCLOCK_TIMER_DIVISOR * 1000000000ull;
    return (tick * scale + SIMCLOCK_TIMER_HZ - 1) / SIMCLOCK_TIMER_HZ;
}

uint32_t simclock_ticks() {
    simclock.reads++;
    return (uint32_t)(ticks_at(simclock_now_ns()) % SIMCLOCK_TICKS_PER_DAY);
}

void simclock_idle() {
    uint64_t now = simclock_now_ns();
    uint64_t jump = tick_start_ns(ticks_at(now) + 1) - now;
    simclock.idle_ns += jump;
    simclock.idles++;
    if (simclock.on_idle) simclock.on_idle(jump);
}

void simclock_int1a(SimRegs& regs) {
    uint8_t ah = (uint8_t)(regs.ax >> 8);
    if (ah != 0x00) {
        char msg[48];
        snprintf(msg, sizeof msg, "int 1Ah AH=%02Xh is not supported", ah);
        throw SimError(msg);
    }
    uint32_t ticks = simclock_ticks();
    regs.cx = (uint16_t)(ticks >> 16);
    regs.dx = (uint16_t)ticks;
    regs.ax &= 0xFF00;
}

void simclock_int2f(SimRegs& regs) {
    if (regs.ax != 0x1680) {
        char msg[48];
        snprintf(msg, sizeof msg, "int 2Fh AX=%04Xh is not supported", regs.ax);
        throw SimError(msg);
    }
    simclock_idle();
    regs.ax = 0x1600;
}
