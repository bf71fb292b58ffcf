// The march's page loops on the bus: every element of the march runs in the
// loop of its shape and makes exactly its ops on every byte of the page, in
// the element's order and direction; a wrong read is noted and the page goes
// on from the op after it; an element without a loop of its own runs in the
// loop of any element, with the same cycles.
#include "memtest/march_loops.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "card/card.h"
#include "memtest/thorough.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "tests/program_pc.h"

namespace {

enum : uint32_t { MARCH_FRAME = 0xD0000, MARCH_PAGE_BYTES = 16384 };

std::vector<SimCycle> march_frame_cycles() {
    std::vector<SimCycle> kept;
    for (const SimCycle& c : simbus.log)
        if ((c.kind == SIM_MEM_READ || c.kind == SIM_MEM_WRITE) && c.addr >= MARCH_FRAME &&
            c.addr < MARCH_FRAME + MARCH_PAGE_BYTES)
            kept.push_back(c);
    return kept;
}

// The element's ops on every byte of a healthy page, as the table says them.
std::vector<SimCycle> element_cycles(const MarchElement& e) {
    uint8_t background = THOROUGH_BACKGROUND_BYTES[e.background];
    std::vector<SimCycle> cycles;
    for (uint32_t n = 0; n < MARCH_PAGE_BYTES; n++) {
        uint32_t off = e.descending ? MARCH_PAGE_BYTES - 1 - n : n;
        for (int i = 0; i < e.op_count; i++) {
            uint8_t value = e.ops[i].inverted ? (uint8_t)~background : background;
            cycles.push_back({e.ops[i].kind == MARCH_WRITE ? SIM_MEM_WRITE : SIM_MEM_READ,
                              MARCH_FRAME + off, value});
        }
    }
    return cycles;
}

void expect_cycles(const std::vector<SimCycle>& got, const std::vector<SimCycle>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); i++)
        if (!(got[i] == want[i])) {
            ADD_FAILURE() << "cycle " << i << ": kind " << (int)got[i].kind << " at " << std::hex
                          << got[i].addr << " value " << (int)got[i].value << ", wanted kind "
                          << (int)want[i].kind << " at " << want[i].addr << " value "
                          << (int)want[i].value;
            return;
        }
}

struct MarchLoops : testing::Test {
    void SetUp() override { attach(test_card(0x03)); }
    void attach(const SimCardConfig& card) {
        attach_program_pc(card);
        ASSERT_TRUE(card_identify(0x268));
        card_info.frame_seg = card_find_frame();
        ASSERT_EQ(card_info.frame_seg, 0xD000);
        std::memset(&thorough, 0, sizeof thorough);
    }
    // Page 33 holding what `e` reads first, then the element on it, logged.
    int32_t run(const MarchElement& e) {
        uint8_t background = THOROUGH_BACKGROUND_BYTES[e.background];
        uint8_t first = e.ops[0].inverted ? (uint8_t)~background : background;
        card_select_page(33);
        for (uint32_t off = 0; off < MARCH_PAGE_BYTES; off++) simcard.mem[1][0x4000 + off] = first;
        simbus_log_start(1u << 20);
        MarchAt at = {0, 0};
        int32_t wrong = march_page(card_info.frame_seg, &e, first, &at, 1, 33);
        simbus_log_stop();
        return wrong;
    }
};

TEST_F(MarchLoops, EveryElementMakesItsOpsOnEveryByteInOrder) {
    for (int i = 0; i < MARCH_ELEMENTS; i++) {
        SCOPED_TRACE(i);
        const MarchElement& e = MARCH[i];
        EXPECT_TRUE(march_has_own_loop(&e));
        EXPECT_EQ(run(e), 0);
        expect_cycles(march_frame_cycles(), element_cycles(e));
        EXPECT_FALSE(thorough.found[1].valid);
    }
}

// An element of no shape the march has.
const MarchElement ODD_ELEMENT = {
    2, 0, 4, {{MARCH_READ, 1}, {MARCH_WRITE, 0}, {MARCH_WRITE, 1}, {MARCH_READ, 1}}, 0};

TEST_F(MarchLoops, AnElementOfAnotherShapeRunsInTheLoopOfAny) {
    EXPECT_FALSE(march_has_own_loop(&ODD_ELEMENT));
    EXPECT_EQ(run(ODD_ELEMENT), 0);
    expect_cycles(march_frame_cycles(), element_cycles(ODD_ELEMENT));
}

// A bit that always reads inverted at page 33 offset 0x1234: every read of
// that byte is wrong, the first in the element's loop, the later ones in the
// loop that goes on from it; the page's cycles are the same but for the
// bytes those reads gave.
TEST_F(MarchLoops, AfterAWrongReadThePageGoesOnFromTheNextOp) {
    SimCardConfig card = test_card(0x03);
    card.faults[1] = chip_flip(0x5234, 0x04);
    for (int i = 0; i < MARCH_ELEMENTS + 1; i++) {
        SCOPED_TRACE(i);
        const MarchElement& e = i < MARCH_ELEMENTS ? MARCH[i] : ODD_ELEMENT;
        int reads = 0;
        for (int op = 0; op < e.op_count; op++) reads += e.ops[op].kind == MARCH_READ;
        attach(card);
        EXPECT_EQ(run(e), reads);
        std::vector<SimCycle> want = element_cycles(e);
        for (SimCycle& c : want)
            if (c.kind == SIM_MEM_READ && c.addr == MARCH_FRAME + 0x1234) c.value ^= 0x04;
        expect_cycles(march_frame_cycles(), want);
        EXPECT_EQ(thorough.found[1].errors, reads);
        if (!reads) continue;
        EXPECT_TRUE(thorough.found[1].valid);
        EXPECT_EQ(thorough.found[1].offset, 0x1234);
        EXPECT_EQ(thorough.found[1].bad_bits, 0x04);
    }
}

}  // namespace
