// Builds the simulated PC from the bench options and runs the program on it.
#include "bench/machine/machine.h"

#include <cstdio>

#include "app/app.h"
#include "simpc/bios_video.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "simpc/dos_console.h"
#include "simpc/ram.h"
#include "simpc/rom.h"
#include "simpc/vga.h"

namespace {

// The VGA answers at every port of 3C0h-3DFh on a real bus, whichever of
// them the model decodes.
const uint16_t VGA_FIRST_PORT = 0x3C0, VGA_LAST_PORT = 0x3DF;

// Every device of the machine but the card.
void attach_others() {
    simvga_attach();
    simrom_attach();
    simbios_attach();
}

}  // namespace

bool bench_machine_check(const BenchOptions& options, std::string& error) {
    if (!options.card.present) return true;
    uint16_t first = options.card.base, last = (uint16_t)(first + SIMCARD_REGS - 1);
    char range[64];
    snprintf(range, sizeof range, "base=0x%X (ports %03Xh-%03Xh)", first, first, last);
    if (first <= VGA_LAST_PORT && last >= VGA_FIRST_PORT) {
        error = std::string("'") + range + "': expected a base whose ports leave the VGA's " +
                "3C0h-3DFh free";
        return false;
    }
    simbus_reset();
    attach_others();
    bool taken = false;
    for (uint32_t port = first; port <= last; port++) taken = taken || simbus.port_owner[port];
    simbus_reset();
    if (taken) {
        error = std::string("'") + range + "': expected a base whose ports no other device claims";
        return false;
    }
    return true;
}

void bench_machine_setup(const BenchOptions& options) {
    simbus_reset();
    simcard_attach(options.card);
    if (options.ram_seg) simram_attach(options.ram_seg);
    attach_others();
    if (!options.rom_font.empty()) simrom_load_font(options.rom_font.data());
    simcon_reset();
    simclock_reset();
    simcon.script = options.keys;
    simcon.page_writes = [] { return simcard.page_writes; };
}

int bench_run_native(const BenchOptions& options) {
    std::vector<std::string> words = options.program_args;
    std::vector<char*> argv;
    static char program_name[] = "BANKTEST";
    argv.push_back(program_name);
    for (std::string& w : words) argv.push_back(&w[0]);
    argv.push_back(nullptr);
    int code = app_main((int)words.size() + 1, argv.data());
    fflush(stdout);
    return code;
}
