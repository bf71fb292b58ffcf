// The PC's time of day: a simulated clock that advances with the bus, every
// cycle about the time of one 8-bit ISA cycle, and jumps ahead to the next
// timer tick whenever the program says it is waiting; the BIOS tick count
// (int 1Ah AH=00h) and the idle call (int 2Fh AX=1680h) read and move it.
#ifndef SIMPC_CLOCK_H
#define SIMPC_CLOCK_H

#include <cstdint>

#include "simpc/sim_error.h"

enum : uint64_t {
    SIMCLOCK_CYCLE_NS = 720,  // one bus cycle: an 8-bit ISA memory cycle with its wait states
    // The timer ticks 1,193,182 / 65,536 times a second, about every 54.9 ms.
    SIMCLOCK_TIMER_HZ = 1193182,
    SIMCLOCK_TIMER_DIVISOR = 65536,
    // The tick count at midnight, where the BIOS starts it again from 0.
    SIMCLOCK_TICKS_PER_DAY = 0x1800B0
};

struct SimClock {
    uint64_t idle_ns;  // time spent waiting, on top of the bus's
    uint64_t idles;    // idle calls so far
    uint64_t reads;    // reads of the tick count so far
    // Called after each idle call with the nanoseconds it jumped: the bench
    // sleeps them at ISA speed, so that a watched pause takes its time.
    void (*on_idle)(uint64_t ns);
    // When set, the machine's time in nanoseconds as another PC keeps it
    // (the card in DOSBox's slot lives on DOSBox's clock): simclock_now_ns
    // gives it in place of the bus cycles' time and the waits.
    uint64_t (*source_ns)();
};

extern SimClock simclock;

// Back to time 0, no hook.
void simclock_reset();
// Nanoseconds since the machine started: the bus cycles' time and the
// waits, or the source's.
uint64_t simclock_now_ns();
// The BIOS timer tick count at that time, from 0 at start (midnight); a
// read the program makes, counted.
uint32_t simclock_ticks();
// The program waits: the clock jumps to the start of the next timer tick.
void simclock_idle();

// int 1Ah AH=00h: the tick count in CX:DX, AL the midnight flag (always 0:
// a run never lasts a day). Any other function is a SimError naming AH.
void simclock_int1a(SimRegs& regs);
// int 2Fh AX=1680h, release the time slice: an idle call, AL 00h. Any
// other function is a SimError naming AX.
void simclock_int2f(SimRegs& regs);

#endif
