// The DOS runner's hooks into the emulator: IN/OUT as bus cycles, int 10h,
// 1Ah, 21h and 2Fh served by the simulated BIOS, clock and DOS, and every
// other way out of the program (another interrupt, a CPU fault, memory
// where nothing is) turned into a bench error with its CS:IP.
#ifndef BENCH_DOS_HOOKS_H
#define BENCH_DOS_HOOKS_H

#include <unicorn/unicorn.h>

#include <cstdint>

uint32_t dos_port_in(uc_engine* uc, uint32_t port, int size, void* data);
void dos_port_out(uc_engine* uc, uint32_t port, int size, uint32_t value, void* data);
void dos_interrupt(uc_engine* uc, uint32_t vector, void* data);
bool dos_invalid_memory(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value,
                        void* data);
bool dos_invalid_instruction(uc_engine* uc, void* data);

// The emulator keeps IP up to date inside a translated block only while
// memory hooks are set; dos_sync_ip is one on an address nothing ever
// reaches (the top of the 16 MB a 286 could address). It costs 10-20% of a
// run, so a run has it only when it is made again to find a faulting
// instruction.
enum : uint32_t { DOS_NEVER_REACHED = 0xFFFFF0 };
void dos_sync_ip(uc_engine* uc, uc_mem_type type, uint64_t address, int size, int64_t value,
                 void* data);

#endif
