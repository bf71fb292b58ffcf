// Builds the simulated PC from the bench options and runs the program on it.
#include "bench/machine.h"

#include <cstdio>

#include "app/app.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/dos_console.h"
#include "simpc/ram.h"
#include "simpc/rom.h"
#include "simpc/vga.h"

// Resets the bus, then attaches the card, the RAM (none when ram_seg is 0), video, ROM and BIOS;
// the console is reset before it gets its key script and page counter.
void bench_machine_setup(const BenchOptions& options) {
    simbus_reset();
    simcard_attach(options.card);
    if (options.ram_seg) simram_attach(options.ram_seg);
    simvga_attach();
    simrom_attach();
    simbios_attach();
    simcon_reset();
    simcon.script = options.keys;
    simcon.page_writes = [] { return simcard.page_writes; };
}

int bench_run_native(const BenchOptions& options) {
    // A copy, since argv needs writable strings; its pointers stay good only while words is left
    // unchanged.
    std::vector<std::string> words = options.program_args;
    std::vector<char*> argv;
    static char program_name[] = "BANKTEST";
    argv.push_back(program_name);
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // argc leaves out the closing null: two arguments give 3.
    int code = app_main((int)words.size() + 1, argv.data());
    fflush(stdout);
    return code;
}
