// The card's board faults as the bus shows them: which chip a frame cycle
// reaches under a faulty page register or chip enable, the wired-AND of
// chips driving together, stuck and bridged data and frame-offset lines,
// the hidden bank, faults that switch on (and off) at a page-register
// write, and the direct storage that healthy pages keep.
#include <gtest/gtest.h>

#include "simpc/bus.h"
#include "simpc/card.h"

namespace {

constexpr uint32_t FRAME = 0xD0000;
constexpr uint32_t PROBE = 0x10;  // the byte of each page the cases use

SimBoardFault board(SimBoardFaultKind kind, uint8_t a, uint8_t b = 0, bool high = false,
                    uint32_t at_pages = 0, uint32_t until_pages = 0) {
    return SimBoardFault{kind, a, b, high, at_pages, until_pages};
}

// Every fitted chip holds its own page number at PROBE of every page, so a
// read names the chip and page that answered.
void attach(uint8_t fitted, const SimBoardFault* faults, int count) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.bank_mask = fitted;
    for (int i = 0; i < count; i++) cfg.board_faults[i] = faults[i];
    simbus_reset();
    simcard_attach(cfg);
    for (int bank = 0; bank < SIMCARD_BANKS; bank++)
        for (int page = 0; page < 32; page++)
            simcard.mem[bank][page * SIMCARD_PAGE_SIZE + PROBE] = (uint8_t)(bank * 32 + page);
}

struct BoardCase {
    const char* name;
    SimBoardFault faults[2];
    uint8_t fitted;
    uint8_t page;        // written to the page register
    uint8_t reads;       // PROBE read back before the write
    uint8_t written;     // what the CPU writes to PROBE then
    uint8_t took;        // the banks whose chip took the write
    uint8_t took_page;   // at this page within the bank
    uint8_t stored;      // as they store it
    bool plain;          // the frame is direct storage
    uint8_t mask_reads;  // the bank mask register
};

const SimBoardFault NONE = {};

// clang-format off
const BoardCase BOARD_CASES[] = {
    // name                          faults                                            fitted page  reads        wrote took  at  stored plain  mask
    {"healthy",                      {NONE},                                            0xFF, 0x25, 0x25,        0xC3, 0x02, 5,  0xC3, true,  0xFF},
    {"empty bank floats",            {NONE},                                            0x0F, 0x85, 0xFF,        0xC3, 0x00, 5,  0xC3, false, 0x0F},
    // a stuck page bit moves the page, which stays plain storage
    {"page bit 5 high",              {board(SIM_BOARD_PAGE_BIT, 5, 0, true)},           0xFF, 0x05, 0x25,        0xC3, 0x02, 5,  0xC3, true,  0xFF},
    {"page bit 6 low",               {board(SIM_BOARD_PAGE_BIT, 6)},                    0xFF, 0x45, 0x05,        0xC3, 0x01, 5,  0xC3, true,  0xFF},
    {"page bit 0 high",              {board(SIM_BOARD_PAGE_BIT, 0, 0, true)},           0xFF, 0x24, 0x25,        0xC3, 0x02, 5,  0xC3, true,  0xFF},
    {"page bits 5,6 and",            {board(SIM_BOARD_PAGE_BRIDGE, 5, 6)},              0xFF, 0x25, 0x05,        0xC3, 0x01, 5,  0xC3, true,  0xFF},
    {"page bits 5,6 and, both set",  {board(SIM_BOARD_PAGE_BRIDGE, 5, 6)},              0xFF, 0x65, 0x65,        0xC3, 0x08, 5,  0xC3, true,  0xFF},
    {"page bits 5,6 or",             {board(SIM_BOARD_PAGE_BRIDGE, 5, 6, true)},        0xFF, 0x25, 0x65,        0xC3, 0x08, 5,  0xC3, true,  0xFF},
    // a within-bank bit bridged to a bank-select bit
    {"page bits 4,5 or",             {board(SIM_BOARD_PAGE_BRIDGE, 4, 5, true)},        0xFF, 0x10, 0x30,        0xC3, 0x02, 16, 0xC3, true,  0xFF},
    // chips driving together: the AND of their bytes; the write reaches both
    {"ce 3 active",                  {board(SIM_BOARD_CE_ACTIVE, 3)},                   0xFF, 0x25, 0x25 & 0x65, 0xC3, 0x0A, 5,  0xC3, false, 0xFF},
    {"ce 3 active, its own page",    {board(SIM_BOARD_CE_ACTIVE, 3)},                   0xFF, 0x65, 0x65,        0xC3, 0x08, 5,  0xC3, true,  0xFF},
    {"ce 3 active, empty bank",      {board(SIM_BOARD_CE_ACTIVE, 3)},                   0x0F, 0xA5, 0x65,        0xC3, 0x08, 5,  0xC3, true,  0x0F},
    {"ce 6 active, not fitted",      {board(SIM_BOARD_CE_ACTIVE, 6)},                   0x0F, 0x25, 0x25,        0xC3, 0x02, 5,  0xC3, true,  0x0F},
    {"ce 1,2 shorted",               {board(SIM_BOARD_CE_SHORT, 1, 2)},                 0xFF, 0x25, 0x25 & 0x45, 0xC3, 0x06, 5,  0xC3, false, 0xFF},
    {"ce 1,2 shorted, from 2",       {board(SIM_BOARD_CE_SHORT, 1, 2)},                 0xFF, 0x47, 0x27 & 0x47, 0xC3, 0x06, 7,  0xC3, false, 0xFF},
    {"ce 1,2 shorted, bank 0 alone", {board(SIM_BOARD_CE_SHORT, 1, 2)},                 0xFF, 0x05, 0x05,        0xC3, 0x01, 5,  0xC3, true,  0xFF},
    {"ce 2,3 and 1,2 shorted",       {board(SIM_BOARD_CE_SHORT, 2, 3),
                                      board(SIM_BOARD_CE_SHORT, 1, 2)},                 0xFF, 0x25, 0x25 & 0x45 & 0x65,
                                                                                                                 0xC3, 0x0E, 5,  0xC3, false, 0xFF},
    // a shared data line: every bank, both directions
    {"data bit 0 high",              {board(SIM_BOARD_DATA_BIT, 0, 0, true)},           0xFF, 0x24, 0x25,        0xC2, 0x02, 4,  0xC3, false, 0xFF},
    {"data bit 7 low",               {board(SIM_BOARD_DATA_BIT, 7)},                    0xFF, 0xA5, 0x25,        0xC3, 0x20, 5,  0x43, false, 0xFF},
    {"data bits 1,2 and",            {board(SIM_BOARD_DATA_BRIDGE, 1, 2)},              0xFF, 0x25, 0x21,        0xC3, 0x02, 5,  0xC1, false, 0xFF},
    {"data bits 1,2 or",             {board(SIM_BOARD_DATA_BRIDGE, 1, 2, true)},        0xFF, 0x25, 0x27,        0xC3, 0x02, 5,  0xC7, false, 0xFF},
    {"mask hides bank 2",            {board(SIM_BOARD_MASK_BIT, 2)},                    0xFF, 0x45, 0x45,        0xC3, 0x04, 5,  0xC3, true,  0xFB},
    // a register's stuck bit changes what it reads, not where cycles go
    {"mask register bit 2 low",      {board(SIM_BOARD_REG_BIT, SIMCARD_REG_BANK_MASK, 2)},
                                                                                        0xFF, 0x45, 0x45,        0xC3, 0x04, 5,  0xC3, true,  0xFB},
    {"mask register bit 6 high",     {board(SIM_BOARD_REG_BIT, SIMCARD_REG_BANK_MASK, 6, true)},
                                                                                        0x0F, 0x85, 0xFF,        0xC3, 0x00, 5,  0xC3, false, 0x4F},
};
// clang-format on

TEST(CardBoardFaults, EachFaultReachesTheChipsTheHardwareWould) {
    for (const BoardCase& c : BOARD_CASES) {
        SCOPED_TRACE(c.name);
        attach(c.fitted, c.faults, 2);
        simbus_port_write(0x268, c.page);
        EXPECT_EQ(simbus_port_read(0x268 + 4), c.mask_reads);
        EXPECT_EQ(simcard_plain_storage() != nullptr, c.plain);
        EXPECT_EQ(simbus.blocks[FRAME >> SIM_BLOCK_SHIFT].direct_read, simcard_plain_storage());
        EXPECT_EQ(simbus_mem_read(FRAME + PROBE), c.reads);
        simbus_mem_write(FRAME + PROBE, c.written);
        for (int bank = 0; bank < SIMCARD_BANKS; bank++)
            for (int page = 0; page < 32; page++) {
                bool took = ((c.took >> bank) & 1) && page == c.took_page;
                EXPECT_EQ(simcard_peek_bank(bank, page * SIMCARD_PAGE_SIZE + PROBE),
                          took ? c.stored : bank * 32 + page)
                    << "bank " << bank << " page " << page;
            }
        if (c.took) {
            EXPECT_EQ(simbus_mem_read(FRAME + PROBE), c.stored);
        }
        EXPECT_EQ(simbus_seg_reads(0xD000), c.took ? 2u : 1u);
        EXPECT_EQ(simbus_seg_writes(0xD000), 1u);
    }
}

// A stuck or bridged frame-offset line moves the cell of every chip alike,
// the faults acting in the order given.
TEST(CardBoardFaults, AFrameOffsetLineFaultMovesTheCellInEveryChip) {
    const struct {
        const char* name;
        SimBoardFault faults[2];
        uint16_t offset, cell;  // clear of PROBE, so both start 0
    } cases[] = {
        {"A0 high", {board(SIM_BOARD_ADDR_BIT, 0, 0, true)}, 0x0100, 0x0101},
        {"A13 low", {board(SIM_BOARD_ADDR_BIT, 13)}, 0x2100, 0x0100},
        {"A4,A5 and", {board(SIM_BOARD_ADDR_BRIDGE, 4, 5)}, 0x0110, 0x0100},
        {"A4,A5 or", {board(SIM_BOARD_ADDR_BRIDGE, 4, 5, true)}, 0x0020, 0x0030},
        {"A0 high, then A0,A1 and",
         {board(SIM_BOARD_ADDR_BIT, 0, 0, true), board(SIM_BOARD_ADDR_BRIDGE, 0, 1)},
         0x0002,
         0x0003},
        {"A0,A1 and, then A0 high",
         {board(SIM_BOARD_ADDR_BRIDGE, 0, 1), board(SIM_BOARD_ADDR_BIT, 0, 0, true)},
         0x0002,
         0x0001},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (uint8_t page : {0x05, 0x65}) {
            attach(0xFF, c.faults, 2);
            simbus_port_write(0x268, page);
            EXPECT_EQ(simcard_plain_storage(), nullptr);
            EXPECT_EQ(simbus.blocks[FRAME >> SIM_BLOCK_SHIFT].direct_read, nullptr);
            simbus_mem_write(FRAME + c.offset, 0x5A);
            uint32_t page_at = (uint32_t)(page & 31) * SIMCARD_PAGE_SIZE;
            EXPECT_EQ(simcard_peek_bank(page >> 5, page_at + c.cell), 0x5A) << (int)page;
            EXPECT_EQ(simcard_peek_bank(page >> 5, page_at + c.offset), 0x00) << (int)page;
            EXPECT_EQ(simbus_mem_read(FRAME + c.offset), 0x5A);
        }
    }
}

// A chip with a bank fault drives its faulty byte into the wired-AND.
TEST(CardBoardFaults, AFaultyChipSharesTheBusWithAHealthyOne) {
    SimBoardFault shorted = board(SIM_BOARD_CE_SHORT, 1, 2);
    attach(0xFF, &shorted, 1);
    simcard.cfg.faults[2] = SimFault{SIM_FAULT_STUCK_LOW, 0x01, 0, 0, 0, 0, 0};
    simbus_port_write(0x268, 0x25);
    simbus_mem_write(FRAME, 0xFF);
    EXPECT_EQ(simbus_mem_read(FRAME), 0xFE);
    EXPECT_EQ(simcard_peek_bank(1, 5 * SIMCARD_PAGE_SIZE), 0xFF);
    EXPECT_EQ(simcard_peek_bank(2, 5 * SIMCARD_PAGE_SIZE), 0xFF);
}

// The card as it is after `writes` page-register writes of `page`: what a
// write of 0x5A to offset 0 leaves in banks 1 and 2, and what reads back.
struct Seen {
    bool plain;
    uint8_t bank1, bank2, reads;
};

Seen after_writes(const SimCardConfig& cfg, int writes, uint8_t page) {
    simbus_reset();
    simcard_attach(cfg);
    for (int i = 0; i < writes; i++) simbus_port_write(0x268, page);
    EXPECT_EQ(simbus.blocks[FRAME >> SIM_BLOCK_SHIFT].direct_read, simcard_plain_storage());
    simbus_mem_write(FRAME, 0x5A);
    uint32_t at = (uint32_t)(page & 31) * SIMCARD_PAGE_SIZE;
    return Seen{simcard_plain_storage() != nullptr, simcard_peek_bank(1, at),
                simcard_peek_bank(2, at), simbus_mem_read(FRAME)};
}

// A fault given a window N-M is there for the pages selected by the Nth to
// the Mth page-register write, and the page after is plain storage again.
TEST(CardBoardFaults, ADelayedFaultAppearsAtTheNthPageWriteAndAWindowEndsAtTheMth) {
    SimCardConfig board_cfg = SIMCARD_DEFAULTS;
    board_cfg.board_faults[0] = board(SIM_BOARD_CE_SHORT, 1, 2, false, 3);
    SimCardConfig bank_cfg = SIMCARD_DEFAULTS;
    bank_cfg.faults[1] = SimFault{SIM_FAULT_DEAD, 0, 0, 0, 0, 0, 2};
    SimCardConfig data_cfg = SIMCARD_DEFAULTS;
    data_cfg.board_faults[0] = board(SIM_BOARD_DATA_BIT, 0, 0, true, 2);
    SimCardConfig short_window = SIMCARD_DEFAULTS;
    short_window.board_faults[0] = board(SIM_BOARD_CE_SHORT, 1, 2, false, 3, 3);
    SimCardConfig dead_window = SIMCARD_DEFAULTS;
    dead_window.faults[1] = SimFault{SIM_FAULT_DEAD, 0, 0, 0, 0, 0, 2};
    dead_window.faults[1].until_pages = 3;
    SimCardConfig data_window = SIMCARD_DEFAULTS;
    data_window.board_faults[0] = board(SIM_BOARD_DATA_BIT, 0, 0, true, 2, 2);
    SimCardConfig data_window_on_faulty_lines = SIMCARD_DEFAULTS;  // D0 high throughout
    data_window_on_faulty_lines.board_faults[0] = board(SIM_BOARD_DATA_BIT, 0, 0, true);
    data_window_on_faulty_lines.board_faults[1] = board(SIM_BOARD_DATA_BIT, 2, 0, true, 2, 3);
    SimCardConfig offset_window = SIMCARD_DEFAULTS;  // offset 0 stored at 1 meanwhile
    offset_window.board_faults[0] = board(SIM_BOARD_ADDR_BIT, 0, 0, true, 2, 3);
    const struct {
        const char* name;
        const SimCardConfig* cfg;
        int writes;
        Seen seen;
    } cases[] = {
        {"short, 2 writes", &board_cfg, 2, {true, 0x5A, 0x00, 0x5A}},
        {"short, 3 writes", &board_cfg, 3, {false, 0x5A, 0x5A, 0x5A}},
        {"short, 4 writes", &board_cfg, 4, {false, 0x5A, 0x5A, 0x5A}},
        {"dead bank, 1 write", &bank_cfg, 1, {true, 0x5A, 0x00, 0x5A}},
        {"dead bank, 2 writes", &bank_cfg, 2, {false, 0x00, 0x00, 0x00}},
        {"data line, 1 write", &data_cfg, 1, {true, 0x5A, 0x00, 0x5A}},
        {"data line, 2 writes", &data_cfg, 2, {false, 0x5B, 0x00, 0x5B}},
        {"short 3-3, 2 writes", &short_window, 2, {true, 0x5A, 0x00, 0x5A}},
        {"short 3-3, 3 writes", &short_window, 3, {false, 0x5A, 0x5A, 0x5A}},
        {"short 3-3, 4 writes", &short_window, 4, {true, 0x5A, 0x00, 0x5A}},
        {"dead 2-3, 1 write", &dead_window, 1, {true, 0x5A, 0x00, 0x5A}},
        {"dead 2-3, 3 writes", &dead_window, 3, {false, 0x00, 0x00, 0x00}},
        {"dead 2-3, 4 writes", &dead_window, 4, {true, 0x5A, 0x00, 0x5A}},
        {"data line 2-2, 2 writes", &data_window, 2, {false, 0x5B, 0x00, 0x5B}},
        {"data line 2-2, 3 writes", &data_window, 3, {true, 0x5A, 0x00, 0x5A}},
        {"D0, D2 2-3, 1 write", &data_window_on_faulty_lines, 1, {false, 0x5B, 0x00, 0x5B}},
        {"D0, D2 2-3, 2 writes", &data_window_on_faulty_lines, 2, {false, 0x5F, 0x00, 0x5F}},
        {"D0, D2 2-3, 4 writes", &data_window_on_faulty_lines, 4, {false, 0x5B, 0x00, 0x5B}},
        {"offset line 2-3, 2 writes", &offset_window, 2, {false, 0x00, 0x00, 0x5A}},
        {"offset line 2-3, 4 writes", &offset_window, 4, {true, 0x5A, 0x00, 0x5A}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Seen s = after_writes(*c.cfg, c.writes, 0x21);
        EXPECT_EQ(s.plain, c.seen.plain);
        EXPECT_EQ(s.bank1, c.seen.bank1);
        EXPECT_EQ(s.bank2, c.seen.bank2);
        EXPECT_EQ(s.reads, c.seen.reads);
    }
    // A register's stuck bit, read between page-register writes.
    SimCardConfig reg_window = SIMCARD_DEFAULTS;
    reg_window.board_faults[0] = board(SIM_BOARD_REG_BIT, SIMCARD_REG_BUILD_ID, 7, true, 2, 3);
    simbus_reset();
    simcard_attach(reg_window);
    const uint8_t build_after[] = {0x08, 0x08, 0x88, 0x88, 0x08};
    for (int writes = 0; writes < 5; writes++) {
        if (writes) simbus_port_write(0x268, 0);
        EXPECT_EQ(simbus_port_read(0x268 + SIMCARD_REG_BUILD_ID), build_after[writes]) << writes;
    }
}

// A fault that cannot touch a page leaves it plain storage: every cycle is
// still counted, and logged in order when a log is kept.
TEST(CardBoardFaults, PagesNoFaultTouchesStayDirectStorageWithExactCycles) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.faults[1] = SimFault{SIM_FAULT_FLIP, 0x01, 0, 0x10, 0, 0, 0};
    cfg.board_faults[0] = board(SIM_BOARD_CE_SHORT, 2, 3);
    cfg.board_faults[1] = board(SIM_BOARD_DATA_BIT, 0, 0, true, 1000);  // not yet
    simbus_reset();
    simcard_attach(cfg);
    simbus_port_write(0x268, 0x07);
    const SimMemBlock& blk = simbus.blocks[FRAME >> SIM_BLOCK_SHIFT];
    ASSERT_EQ(blk.direct_read, &simcard.mem[0][7 * SIMCARD_PAGE_SIZE]);
    EXPECT_EQ(blk.direct_write, blk.direct_read);
    simbus_log_start(16);
    simbus_mem_write(FRAME + 1, 0x11);
    EXPECT_EQ(simbus_mem_read(FRAME + 1), 0x11);
    simbus_log_stop();
    for (uint32_t i = 0; i < SIMCARD_PAGE_SIZE; i++) simbus_mem_write(FRAME + i, (uint8_t)i);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < SIMCARD_PAGE_SIZE; i++) sum += simbus_mem_read(FRAME + i);
    EXPECT_EQ(sum, 64u * (255 * 256 / 2));
    EXPECT_EQ(simbus_seg_writes(0xD000), 1u + SIMCARD_PAGE_SIZE);
    EXPECT_EQ(simbus_seg_reads(0xD000), 1u + SIMCARD_PAGE_SIZE);
    const SimCycle want[] = {{SIM_MEM_WRITE, FRAME + 1, 0x11}, {SIM_MEM_READ, FRAME + 1, 0x11}};
    ASSERT_EQ(simbus.log.size(), 2u);
    EXPECT_EQ(simbus.log[0], want[0]);
    EXPECT_EQ(simbus.log[1], want[1]);
    // the faulty bank and the shorted ones are served cycle by cycle
    for (uint8_t page : {0x20, 0x40, 0x60}) {
        simbus_port_write(0x268, page);
        EXPECT_EQ(blk.direct_read, nullptr) << (int)page;
    }
    simbus_port_write(0x268, 0x00);
    EXPECT_NE(blk.direct_read, nullptr);
}

}  // namespace
