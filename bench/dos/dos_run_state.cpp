// The DOS runner's shared state and the small helpers every hook uses.
#include "bench/dos/dos_run_state.h"

#include <cstdio>

DosRunner* dos_runner;

void dos_check(uc_err err, const char* what) {
    if (err != UC_ERR_OK)
        throw SimError(std::string("emulator: ") + what + ": " + uc_strerror(err));
}

uint16_t dos_reg16(uc_engine* uc, int reg) {
    uint64_t value = 0;
    uc_reg_read(uc, reg, &value);
    return (uint16_t)value;
}

void dos_set_reg16(uc_engine* uc, int reg, uint16_t value) {
    uint64_t v = value;
    uc_reg_write(uc, reg, &v);
}

uint16_t dos_current_ip(uc_engine* uc) { return dos_reg16(uc, UC_X86_REG_IP); }

std::string dos_cs_ip(uc_engine* uc, uint16_t ip) {
    char text[16];
    snprintf(text, sizeof text, "%04X:%04X", dos_reg16(uc, UC_X86_REG_CS), ip);
    return text;
}

uint8_t dos_ram_byte(uint16_t seg, uint16_t off) {
    uint32_t linear = ((uint32_t)seg << 4) + off;
    return linear < dos_runner->ram.size() ? dos_runner->ram[linear] : 0;
}

void dos_fail(const std::string& message) {
    if (dos_runner->error.empty()) dos_runner->error = message;
    uc_emu_stop(dos_runner->uc);
}
