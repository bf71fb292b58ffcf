// Bus cycles as a test expects them in the bus log: a port read or write,
// a memory read or write, with the byte that crossed the bus.
#ifndef TESTS_BUS_CYCLES_H
#define TESTS_BUS_CYCLES_H

#include <cstdint>

#include "simpc/bus.h"

inline SimCycle in(uint32_t port, uint8_t value) { return SimCycle{SIM_PORT_READ, port, value}; }
inline SimCycle out(uint32_t port, uint8_t value) { return SimCycle{SIM_PORT_WRITE, port, value}; }
inline SimCycle peek(uint32_t addr, uint8_t value) { return SimCycle{SIM_MEM_READ, addr, value}; }
inline SimCycle poke(uint32_t addr, uint8_t value) { return SimCycle{SIM_MEM_WRITE, addr, value}; }

#endif
