// The int 21h services on their own: each function's registers in and out,
// the caller's buffers read from its memory, and an unknown function.
#include "simpc/dos_services.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "simpc/bus.h"
#include "simpc/dos_console.h"

namespace {

struct DosServices : testing::Test {
    uint8_t ram[0x20000];
    void SetUp() override {
        simbus_reset();
        simcon_reset();
        memset(ram, 0, sizeof ram);
        simdos_attach(ram, sizeof ram);
    }
    // Puts `text` at seg:off of the caller's memory.
    void poke(uint16_t seg, uint16_t off, const std::string& text) {
        memcpy(ram + ((uint32_t)seg << 4) + off, text.data(), text.size());
    }
};

TEST_F(DosServices, WriteToHandleTakesTheBufferAtDsDx) {
    poke(0x1000, 0x0200, "xyzKX77 ok\r\nrest");
    SimRegs r = {};
    r.ax = 0x4000;
    r.bx = 1;
    r.cx = 9;
    r.ds = 0x1000;
    r.dx = 0x0203;
    r.flags = SIMDOS_CARRY;
    simdos_int21(r);
    EXPECT_EQ(simcon.output, "KX77 ok\r\n");
    EXPECT_EQ(r.ax, 9);
    EXPECT_EQ(r.flags & SIMDOS_CARRY, 0);
}

TEST_F(DosServices, WriteToAnUnknownHandleFailsWithCarry) {
    SimRegs r = {};
    r.ax = 0x4000;
    r.bx = 5;
    r.cx = 3;
    simdos_int21(r);
    EXPECT_EQ(simcon.output, "");
    EXPECT_EQ(r.ax, 6);  // invalid handle
    EXPECT_EQ(r.flags & SIMDOS_CARRY, SIMDOS_CARRY);
}

TEST_F(DosServices, CharacterStringStatusInputVersionAndExit) {
    poke(0x0800, 0x0010, "Hello$ignored");
    SimRegs r = {};
    r.ax = 0x0200;
    r.dx = 'A';
    simdos_int21(r);
    r.ax = 0x0900;
    r.ds = 0x0800;
    r.dx = 0x0010;
    simdos_int21(r);
    EXPECT_EQ(simcon.output, "AHello");

    r.ax = 0x0B00;
    simdos_int21(r);
    EXPECT_EQ(r.ax, 0x0B00);  // no key waiting
    simcon_push_key('q');
    simdos_int21(r);
    EXPECT_EQ(r.ax, 0x0BFF);
    r.ax = 0x0800;
    simdos_int21(r);
    EXPECT_EQ(r.ax, 0x0800 | 'q');

    r.ax = 0x3000;
    simdos_int21(r);
    EXPECT_EQ(r.ax & 0xFF, 5);  // major version, minor in AH
    EXPECT_EQ(r.ax >> 8, 0);

    EXPECT_FALSE(simcon.exited);
    r.ax = 0x4C03;
    simdos_int21(r);
    EXPECT_TRUE(simcon.exited);
    EXPECT_EQ(simcon.exit_code, 3);
}

TEST_F(DosServices, AnUnknownFunctionIsABenchError) {
    SimRegs r = {};
    r.ax = 0x3D00;  // open a file: the program has none
    try {
        simdos_int21(r);
        ADD_FAILURE() << "served";
    } catch (const SimError& e) {
        EXPECT_STREQ(e.what(), "unknown DOS function int 21h AH=3Dh");
    }
}

}  // namespace
