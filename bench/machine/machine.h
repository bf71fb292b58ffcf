// Wiring of the simulated PC: the bus with the card, BIOS and DOS console.
#ifndef BENCH_MACHINE_H
#define BENCH_MACHINE_H

#include <string>

#include "bench/cli/options.h"

// Builds a fresh machine from the options (bus, card, BIOS, console, keys).
void bench_machine_setup(const BenchOptions& options);

// False with a message in `error` when the options ask for a machine that
// cannot be built: a card whose eight ports overlap the VGA's 3C0h-3DFh or
// ports another device claims.
bool bench_machine_check(const BenchOptions& options, std::string& error);

// Runs the native program on the machine with the options' program words;
// its exit code. A SimError from a device propagates.
int bench_run_native(const BenchOptions& options);

#endif
