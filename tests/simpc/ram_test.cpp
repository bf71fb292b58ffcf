// Plain RAM in upper memory: its recognisable fill, every cycle reaching
// its storage and counted, and the peek that reads it without a cycle.
#include "simpc/ram.h"

#include <gtest/gtest.h>

#include <set>

#include "simpc/bus.h"
#include "simpc/card.h"

namespace {

TEST(RamDevice, HoldsItsFillUntilWrittenAndCountsEveryCycle) {
    simbus_reset();
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.frame_seg = 0xE000;
    simcard_attach(cfg);
    simram_attach(0xD000);
    std::set<uint8_t> values;
    for (uint32_t i = 0; i < SIMRAM_SIZE; i++) {
        ASSERT_EQ(simram_peek(i), simram_fill_byte(i)) << i;
        values.insert(simram_fill_byte(i));
    }
    EXPECT_EQ(values.size(), 256u);  // no byte value is missing from the fill
    EXPECT_NE(simram_fill_byte(0), simram_fill_byte(1));
    EXPECT_EQ(simbus_mem_read(0xD0000 + 0x1234), simram_fill_byte(0x1234));
    simbus_mem_write(0xD0000 + 0x3FFF, (uint8_t)~simram_fill_byte(0x3FFF));
    EXPECT_EQ(simram_peek(0x3FFF), (uint8_t)~simram_fill_byte(0x3FFF));
    EXPECT_EQ(simbus_seg_reads(0xD000), 1u);
    EXPECT_EQ(simbus_seg_writes(0xD000), 1u);
    // the card's frame at E000h is the card, and the RAM does not follow its page register
    simbus_mem_write(0xE0000, 0x42);
    simbus_port_write(0x268, 1);
    EXPECT_EQ(simcard_peek_bank(0, 0), 0x42);
    EXPECT_EQ(simbus_mem_read(0xD0000 + 0x1234), simram_fill_byte(0x1234));
}

}  // namespace
