// Errors of the simulated PC: a bench fault that ends the run with a message.
#ifndef SIMPC_SIM_ERROR_H
#define SIMPC_SIM_ERROR_H

#include <stdexcept>
#include <string>

// Something the simulated PC cannot do (an unknown BIOS or DOS function, a
// CPU fault): the run ends with this message.
struct SimError : std::runtime_error {
    explicit SimError(const std::string& what) : std::runtime_error(what) {}
};

// The run is over before the program finished (the window was closed, a
// signal came): the bench's exit status and what happened, for the summary.
struct SimStop {
    int exit_status;
    const char* reason;
    const char* detail = nullptr;  // more on what happened, for the summary and the results
};

// Registers handed to the BIOS and DOS services, as a real-mode caller sets them.
struct SimRegs {
    uint16_t ax, bx, cx, dx, si, di, bp, ds, es;
    uint16_t flags;
};

#endif
