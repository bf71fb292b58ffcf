// The DOS services of int 21h a .COM program on the bench uses: character
// output, key status and input, writes to a handle and process exit.
#ifndef SIMPC_DOS_SERVICES_H
#define SIMPC_DOS_SERVICES_H

#include <cstdint>

#include "simpc/sim_error.h"

enum { SIMDOS_CARRY = 0x0001 };  // the carry bit of FLAGS: the call failed

struct SimDos {
    uint8_t* ram;       // conventional memory, from linear address 0
    uint32_t ram_size;  // bytes; beyond it a buffer is read over the bus
    uint64_t calls;     // int 21h calls served
};

extern SimDos simdos;

// Gives the services the program's memory, where buffers are read from.
void simdos_attach(uint8_t* ram, uint32_t ram_size);
// Serves one int 21h call on the DOS console; an unknown function is a
// SimError naming AH. After AH=4Ch the console holds the exit code.
void simdos_int21(SimRegs& regs);

#endif
