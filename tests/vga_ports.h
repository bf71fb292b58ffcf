// Test helpers: VGA register access through real bus cycles, as a program
// makes it, and a fixture with only the bus and the VGA.
#ifndef TESTS_VGA_PORTS_H
#define TESTS_VGA_PORTS_H

#include <gtest/gtest.h>

#include "simpc/bus.h"
#include "simpc/vga.h"

// Where video memory starts on the bus.
const uint32_t VRAM = 0xA0000;

inline void seq_out(uint8_t index, uint8_t value) {
    simbus_port_write(0x3C4, index);
    simbus_port_write(0x3C5, value);
}

inline uint8_t seq_in(uint8_t index) {
    simbus_port_write(0x3C4, index);
    return simbus_port_read(0x3C5);
}

inline void gc_out(uint8_t index, uint8_t value) {
    simbus_port_write(0x3CE, index);
    simbus_port_write(0x3CF, value);
}

inline uint8_t gc_in(uint8_t index) {
    simbus_port_write(0x3CE, index);
    return simbus_port_read(0x3CF);
}

// Writes an attribute register and leaves the palette with the display.
inline void attr_out(uint8_t index, uint8_t value) {
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, (uint8_t)(index | 0x20));
    simbus_port_write(0x3C0, value);
}

inline uint8_t attr_in(uint8_t index) {
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, (uint8_t)(index | 0x20));
    uint8_t value = simbus_port_read(0x3C1);
    simbus_port_read(0x3DA);
    return value;
}

inline void dac_out(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    simbus_port_write(0x3C8, index);
    simbus_port_write(0x3C9, r);
    simbus_port_write(0x3C9, g);
    simbus_port_write(0x3C9, b);
}

struct DacColour {
    uint8_t r, g, b;
    bool operator==(const DacColour& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline DacColour dac_in(uint8_t index) {
    simbus_port_write(0x3C7, index);
    DacColour c;
    c.r = simbus_port_read(0x3C9);
    c.g = simbus_port_read(0x3C9);
    c.b = simbus_port_read(0x3C9);
    return c;
}

inline void vga_store(uint32_t off, uint8_t p0, uint8_t p1, uint8_t p2, uint8_t p3) {
    simvga_set_plane_byte(0, off, p0);
    simvga_set_plane_byte(1, off, p1);
    simvga_set_plane_byte(2, off, p2);
    simvga_set_plane_byte(3, off, p3);
}

// Paints pixel (x, y) with a 4-bit value straight into the planes.
inline void vga_put_pixel(int x, int y, uint8_t value) {
    uint32_t off = (uint32_t)(y * 80 + x / 8);
    uint8_t bit = (uint8_t)(0x80 >> (x & 7));
    for (int p = 0; p < 4; p++) {
        if ((value >> p) & 1)
            simvga_set_plane_byte(p, off, simvga_plane_byte(p, off) | bit);
        else
            simvga_set_plane_byte(p, off, simvga_plane_byte(p, off) & (uint8_t)~bit);
    }
}

struct VgaFixture : ::testing::Test {
    void SetUp() override {
        simbus_reset();
        simvga_attach();
    }
};

#endif
