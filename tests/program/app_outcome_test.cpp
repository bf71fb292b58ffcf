// The main sequence around the test: the display is switched to graphics
// and back only for a test, the start-up line announces the runs before the
// first progress line, and the result box matches the outcome.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "simpc/bios_video.h"
#include "tests/bench_harness.h"
#include "tests/param_names.h"
#include "tests/program_pc.h"

namespace {

struct Outcome {
    const char* name;
    uint8_t banks;
    SimFault bank1_fault;  // SIM_FAULT_NONE: none
    std::vector<SimScriptedKey> keys;
    const char* runs;  // the program's word
    int code;
    const char* box;  // the last text drawn
};

const Outcome OUTCOMES[] = {
    {"pass",
     0x01,
     chip_fault(SIM_FAULT_NONE),
     {},
     "/R:2",
     0,
     "*** ALL TESTS PASSED ***Card is production-ready"},
    {"fail",
     0x03,
     chip_flip(7, 0x40),
     {},
     "2",
     1,
     "*** FAIL: 5 errors ***Red chips = fault.  Press a key for detailed report"},
    {"abort",
     0x01,
     chip_fault(SIM_FAULT_NONE),
     {key_at(100, PC_KEY_ESC)},
     "/r:2",
     4,
     "Test aborted by userPress any key to exit"},
};

void PrintTo(const Outcome& o, std::ostream* os) { *os << o.name; }

class MainSequence : public ::testing::TestWithParam<Outcome> {};

TEST_P(MainSequence, GraphicsForTheTestThenTextModeAndTheBox) {
    const Outcome& o = GetParam();
    SimCardConfig card = test_card(o.banks);
    card.faults[1] = o.bank1_fault;
    attach_program_pc(card, o.keys);
    attach_font_tap();
    std::string out;
    EXPECT_EQ(run_app({o.runs}, &out), o.code);
    EXPECT_EQ(simbios.mode_sets, 2u) << "mode 12h for the test, mode 03h after it";
    EXPECT_EQ(simbios.mode, 0x03);
    const std::string& drawn = font_tap.text;
    size_t ready = drawn.find("Ready. Running 2 test cycle(s) per bank...");
    size_t first_progress = drawn.find("Run 1/2   Chip U2   Pattern 0x00   write");
    EXPECT_NE(ready, std::string::npos) << drawn;
    EXPECT_NE(first_progress, std::string::npos);
    EXPECT_LT(ready, first_progress);
    std::string box = o.box;
    ASSERT_GE(drawn.size(), box.size());
    EXPECT_EQ(drawn.substr(drawn.size() - box.size()), box);
    EXPECT_EQ(out.empty(), o.code != 1);
}

INSTANTIATE_TEST_SUITE_P(Outcomes, MainSequence, testing::ValuesIn(OUTCOMES), named_case<Outcome>);

// The BIOS is asked for the 8x8 font with AX=1130h, BH=03h and every other
// register it is handed zero, segment registers included, on both builds.
TEST(MainSequence, FontIsAskedForWithEveryOtherRegisterZero) {
    for (bool dos : {false, true}) {
        SCOPED_TRACE(dos ? "BANKTEST.EXE" : "native");
        std::vector<std::string> words = {"--card",       "banks=0x01", "--keys",
                                          "esc@pages=10", "--",         "/R:1"};
        if (dos) words.insert(words.begin(), "--dos");
        BenchOptions options = setup_bench(words);
        std::string out;
        EXPECT_EQ(run_either(options, &out), 4);
        ASSERT_EQ(simbios.font_requests, 1u);
        const SimRegs& r = simbios.font_request;
        const struct {
            const char* name;
            uint16_t value, expected;
        } regs[] = {{"AX", r.ax, 0x1130}, {"BX", r.bx, 0x0300}, {"CX", r.cx, 0},
                    {"DX", r.dx, 0},      {"SI", r.si, 0},      {"DI", r.di, 0},
                    {"BP", r.bp, 0},      {"DS", r.ds, 0},      {"ES", r.es, 0}};
        for (const auto& reg : regs) EXPECT_EQ(reg.value, reg.expected) << reg.name;
    }
}

// The key that ends the result screen is read whole: an extended key's
// second code is not left waiting for DOS after the program ends.
TEST(MainSequence, ExtendedKeyEndingTheResultScreenIsReadWhole) {
    const struct {
        const char* name;
        std::vector<uint8_t> codes;  // the key pressed at the result screen, then what follows
        size_t left;                 // codes still waiting when the program has ended
    } keys[] = {
        {"F1", {0x00, 0x3B}, 0},
        {"cursor up", {0xE0, 0x48}, 0},
        {"F1 then A", {0x00, 0x3B, 'A'}, 1},
        {"A then F1", {'A', 0x00, 0x3B}, 2},
    };
    for (bool dos : {false, true})
        for (const auto& k : keys) {
            SCOPED_TRACE(testing::Message() << (dos ? "BANKTEST.EXE, " : "native, ") << k.name);
            std::vector<std::string> words = {"--card",       "banks=0x01", "--keys",
                                              "esc@pages=10", "--",         "/R:1"};
            if (dos) words.insert(words.begin(), "--dos");
            BenchOptions options = setup_bench(words);
            std::vector<uint8_t> codes = k.codes;
            simcon.on_wait = [codes] {
                for (uint8_t c : codes) simcon_push_key(c);
            };
            std::string out;
            EXPECT_EQ(run_either(options, &out), 4);
            EXPECT_EQ(simcon.waits, 1u);
            EXPECT_EQ(simcon.queue.size(), k.left);
            if (k.left) {
                EXPECT_EQ(simcon.queue.front(), k.codes[k.codes.size() - k.left]);
            }
            simcon.on_wait = nullptr;
        }
}

TEST(MainSequence, EarlyExitsLeaveTheDisplayAlone) {
    struct Case {
        const char* name;
        SimCardConfig card;
        const char* word;  // the program's, or none
    };
    SimCardConfig old_firmware = test_card();
    old_firmware.build_id = 7;
    const Case cases[] = {
        {"/?", test_card(), "/?"},
        {"no card", no_card(), nullptr},
        {"build=7", old_firmware, nullptr},
        {"frame=none", test_card(0x0F, 0), nullptr},
        {"banks=0xFE", test_card(0xFE), nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        attach_program_pc(c.card);
        std::string out;
        run_app(c.word ? std::vector<std::string>{c.word} : std::vector<std::string>{}, &out);
        EXPECT_EQ(simbios.mode_sets, 0u);
        EXPECT_EQ(simbus_seg_writes(0xA000) + simbus_seg_reads(0xA000), 0u);
        for (uint16_t port = 0x3C0; port <= 0x3DA; port++)
            EXPECT_EQ(simbus.port_writes[port], 0u) << std::hex << port;
    }
}

}  // namespace
