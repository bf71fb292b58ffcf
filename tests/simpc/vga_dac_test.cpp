// The DAC: index ports, red-green-blue order, storing on blue, step to the
// next entry, wrap-around, 6-bit levels, the read side and its state.
#include <gtest/gtest.h>

#include "tests/vga_ports.h"

namespace {

// Drives the palette DAC through its ports and checks the outcome by port reads, or directly in
// simvga.dac. A byte to 3C8h picks the entry to write and each group of three bytes to 3C9h
// completes one; a byte to 3C7h picks the entry to read back the same way. The last test needs no
// ports or fixture, as it only calls simvga_widen.
typedef VgaFixture VgaDacTest;

TEST_F(VgaDacTest, WritesStepThroughConsecutiveEntries) {
    simbus_port_write(0x3C8, 0x10);
    const uint8_t levels[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    for (uint8_t v : levels) simbus_port_write(0x3C9, v);
    EXPECT_EQ(dac_in(0x10), (DacColour{1, 2, 3}));
    EXPECT_EQ(dac_in(0x11), (DacColour{4, 5, 6}));
    EXPECT_EQ(dac_in(0x12), (DacColour{7, 8, 9}));
    // Nine bytes complete three entries, so the index stands at 0x10 + 3 = 0x13.
    EXPECT_EQ(simbus_port_read(0x3C8), 0x13);
}

TEST_F(VgaDacTest, AnEntryChangesOnlyWhenItsBlueArrives) {
    dac_out(0x20, 0x01, 0x01, 0x01);
    simbus_port_write(0x3C8, 0x20);
    simbus_port_write(0x3C9, 0x3F);
    simbus_port_write(0x3C9, 0x3F);
    // Looks into the array, because picking a read index between green and blue could disturb the
    // half-finished entry.
    EXPECT_EQ(simvga.dac[0x20][0], 0x01);
    simbus_port_write(0x3C9, 0x3F);
    EXPECT_EQ(simvga.dac[0x20][0], 0x3F);
    EXPECT_EQ(simvga.dac[0x20][2], 0x3F);
}

TEST_F(VgaDacTest, NewWriteIndexStartsAgainWithRed) {
    simbus_port_write(0x3C8, 0x30);
    simbus_port_write(0x3C9, 0x11);  // a red that is never completed
    // If the lone red still counted, 0x0A would be taken as a green and the three levels would
    // land one place off.
    dac_out(0x31, 0x0A, 0x0B, 0x0C);
    EXPECT_EQ(dac_in(0x31), (DacColour{0x0A, 0x0B, 0x0C}));
    EXPECT_EQ(dac_in(0x30), (DacColour{0, 0, 0}));
}

TEST_F(VgaDacTest, LevelsAreSixBits) {
    // The top two bits are dropped, not clamped: 0x40 becomes 0x00 and 0xC1 becomes 0x01.
    dac_out(0x40, 0xFF, 0x40, 0xC1);
    EXPECT_EQ(dac_in(0x40), (DacColour{0x3F, 0x00, 0x01}));
}

TEST_F(VgaDacTest, IndexWrapsFromTheLastEntryToTheFirst) {
    simbus_port_write(0x3C8, 0xFF);
    const uint8_t levels[] = {0x21, 0x22, 0x23, 0x24, 0x25, 0x26};
    for (uint8_t v : levels) simbus_port_write(0x3C9, v);
    EXPECT_EQ(dac_in(0xFF), (DacColour{0x21, 0x22, 0x23}));
    EXPECT_EQ(dac_in(0x00), (DacColour{0x24, 0x25, 0x26}));
}

TEST_F(VgaDacTest, ReadsStepThroughEntriesAndReportTheState) {
    dac_out(0x50, 1, 2, 3);
    dac_out(0x51, 4, 5, 6);
    simbus_port_write(0x3C7, 0x50);
    EXPECT_EQ(simbus_port_read(0x3C7), 0x03);  // reading
    const uint8_t expected[] = {1, 2, 3, 4, 5, 6};
    for (uint8_t v : expected) EXPECT_EQ(simbus_port_read(0x3C9), v);
    simbus_port_write(0x3C8, 0x00);
    EXPECT_EQ(simbus_port_read(0x3C7), 0x00);  // writing
}

TEST(VgaDacWiden, SixBitLevelsSpanTheFullEightBits) {
    // 6-bit level L shows as the 8-bit value nearest L x 255 / 63.
    struct {
        uint8_t level, shown;
    } cases[] = {{0x00, 0x00}, {0x01, 0x04}, {0x10, 0x41}, {0x15, 0x55},
                 {0x2A, 0xAA}, {0x30, 0xC3}, {0x3F, 0xFF}};
    for (auto c : cases) EXPECT_EQ(simvga_widen(c.level), c.shown) << int(c.level);
}

}  // namespace
