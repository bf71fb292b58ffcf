// Small test-only devices that stand in for parts of the machine: a
// register block of fixed bytes, 16 KB of RAM seen through its handlers.
#ifndef TESTS_TEST_DEVICES_H
#define TESTS_TEST_DEVICES_H

#include <cstdint>

#include "simpc/bus.h"

// A register block that answers fixed bytes at base + 0..7 and ignores writes.
struct FakeRegisters {
    uint8_t regs[8];
    uint16_t base;
};

inline uint8_t fake_registers_read(void* ctx, uint16_t port) {
    FakeRegisters* f = static_cast<FakeRegisters*>(ctx);
    return f->regs[(port - f->base) & 7];
}

inline void attach_fake_registers(FakeRegisters* f) {
    simbus_claim_ports(f->base, (uint16_t)(f->base + 7), fake_registers_read, nullptr, f);
}

// 16 KB of plain RAM claimed at a segment, seen through the handlers so the
// bus sees every cycle.
struct TestRam {
    uint8_t bytes[16384];
};

inline uint8_t test_ram_read(void* ctx, uint32_t addr) {
    return static_cast<TestRam*>(ctx)->bytes[addr & 0x3FFF];
}

inline void test_ram_write(void* ctx, uint32_t addr, uint8_t value) {
    static_cast<TestRam*>(ctx)->bytes[addr & 0x3FFF] = value;
}

inline void attach_test_ram(TestRam* ram, uint16_t seg) {
    uint32_t linear = (uint32_t)seg << 4;
    simbus_claim_mem(linear, linear + 0x3FFF, test_ram_read, test_ram_write, ram);
}

#endif
