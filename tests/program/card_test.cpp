// Card discovery, identification, the firmware gate, frame detection and page
// selection, checked cycle by cycle on the bus; and what every early exit of
// the program printed, returned and touched.
#include "card/card.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "simpc/card.h"
#include "tests/bench_harness.h"
#include "tests/bus_cycles.h"
#include "tests/program_pc.h"

namespace {

std::string show(const SimCycle& c) {
    static const char* KINDS[] = {"in", "out", "peek", "poke"};
    char text[48];
    snprintf(text, sizeof text, "%s %05X %02X", KINDS[c.kind], c.addr, c.value);
    return text;
}

std::string show(const std::vector<SimCycle>& cycles) {
    std::string s;
    for (const SimCycle& c : cycles) s += show(c) + "\n";
    return s;
}

// The DIP registers carry undriven bits whose value is not ours to predict:
// they are compared by kind and port only.
void expect_cycles(const std::vector<SimCycle>& got, const std::vector<SimCycle>& want,
                   uint16_t dip_base = 0) {
    bool same = got.size() == want.size();
    for (size_t i = 0; same && i < got.size(); i++) {
        bool dip = dip_base && got[i].kind == SIM_PORT_READ &&
                   (got[i].addr == dip_base || got[i].addr == dip_base + 1u);
        same = dip ? got[i].kind == want[i].kind && got[i].addr == want[i].addr : got[i] == want[i];
    }
    EXPECT_TRUE(same) << "got:\n" << show(got) << "want:\n" << show(want);
}

// The frame test at linear address `at` once its four probe cycles read
// back 0xA5: 0xA5 under page 0, 0x5A under page 31, page 0 read again, then
// the page-31 byte and the page-0 byte restored, in that order. `saved` and
// `saved_31` are what the two reads found; `read_31` and `read_0` what the
// reads after the writes gave (0x5A and 0xA5 for the card's frame).
// `first` is the page the test starts from (page 0, or another bank's first
// page), its other page 31 above it.
std::vector<SimCycle> frame_follow_cycles(uint16_t base, uint32_t at, uint8_t saved,
                                          uint8_t saved_31, uint8_t read_31, uint8_t read_0,
                                          uint8_t first = 0) {
    uint8_t other = (uint8_t)(first + 31);
    return {peek(at, saved),    poke(at, 0xA5),   peek(at, 0xA5),     poke(at, saved),
            poke(at, 0xA5),     out(base, other), peek(at, saved_31), poke(at, 0x5A),
            peek(at, read_31),  out(base, first), peek(at, read_0),   out(base, other),
            poke(at, saved_31), out(base, first), poke(at, saved)};
}

// The cycles of probing, identifying and frame-detecting the default card
// (0x268, hw 0x11, build 0x08, banks 0x0F) whose frame is at D000h.
std::vector<SimCycle> default_card_startup() {
    std::vector<SimCycle> c = {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11), in(0x26A, 0x08),
                               in(0x26C, 0x0F), in(0x268, 0),    in(0x269, 0),    out(0x268, 0x00)};
    std::vector<SimCycle> frame = frame_follow_cycles(0x268, 0xD0000, 0, 0, 0x5A, 0xA5);
    c.insert(c.end(), frame.begin(), frame.end());
    return c;
}

struct EarlyExit {
    const char* name;
    std::vector<std::string> words;
    int code;
    const char* text;
    std::vector<SimCycle> cycles;  // every bus cycle of the whole run
    uint16_t dip_base;
};

// The card has no frame memory at D000h/E000h when frame=none: the bus
// floats high there and writes are lost.
// Page `page` selected, then the four probe cycles at each segment, where
// nothing answers.
std::vector<SimCycle> nothing_at_either(uint16_t base, uint8_t page) {
    return {out(base, page),     peek(0xD0000, 0xFF), poke(0xD0000, 0xA5),
            peek(0xD0000, 0xFF), poke(0xD0000, 0xFF), peek(0xE0000, 0xFF),
            poke(0xE0000, 0xA5), peek(0xE0000, 0xFF), poke(0xE0000, 0xFF)};
}

// Nothing at the segment at linear address `at` under `page`: 0xA5 written
// and read back as 0xFF, the byte restored.
std::vector<SimCycle> nothing_at(uint32_t at) {
    return {peek(at, 0xFF), poke(at, 0xA5), peek(at, 0xFF), poke(at, 0xFF)};
}

// With other banks installed, a segment that held nothing under page 0 is
// tried again under each other bank's first page (banks 1 to 3's pages 32,
// 64 and 96 here), page 0 selected again at the end: `d000` and `e000` say
// which segments held nothing.
std::vector<SimCycle> second_try(uint16_t base, bool d000, bool e000) {
    std::vector<SimCycle> c;
    for (uint8_t page : {0x20, 0x40, 0x60}) {
        c.push_back(out(base, page));
        if (d000) {
            std::vector<SimCycle> n = nothing_at(0xD0000);
            c.insert(c.end(), n.begin(), n.end());
        }
        if (e000) {
            std::vector<SimCycle> n = nothing_at(0xE0000);
            c.insert(c.end(), n.begin(), n.end());
        }
    }
    c.push_back(out(base, 0x00));
    return c;
}

std::vector<SimCycle> no_frame_under_any_bank(uint16_t base) {
    std::vector<SimCycle> c = nothing_at_either(base, 0x00);
    std::vector<SimCycle> again = second_try(base, true, true);
    c.insert(c.end(), again.begin(), again.end());
    return c;
}

std::vector<SimCycle> concat(std::vector<SimCycle> a, const std::vector<SimCycle>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

const std::vector<SimCycle> IDENT_268 = {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11),
                                         in(0x26A, 0x08), in(0x26C, 0x0F), in(0x268, 0),
                                         in(0x269, 0)};
// The same with bank 0 alone installed.
const std::vector<SimCycle> IDENT_268_BANK_0 = {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11),
                                                in(0x26A, 0x08), in(0x26C, 0x01), in(0x268, 0),
                                                in(0x269, 0)};

std::vector<EarlyExit> early_exits() {
    return {
        {"given base without a card, card at a candidate",
         {"--", "/B208"},
         1,
         "No KX77 card found at 0x208.\n",
         {in(0x20D, 0xFF)},
         0},
        {"given base, lower-case and 0x prefix",
         {"--card", "base=0x218", "--", "/b0x258"},
         1,
         "No KX77 card found at 0x258.\n",
         {in(0x25D, 0xFF)},
         0},
        {"given base, low 16 bits of a longer number",
         {"--no-card", "--", "/B11ABC"},
         1,
         "No KX77 card found at 0x1ABC.\n",
         {in(0x1AC1, 0xFF)},
         0},
        {"no card at all",
         {"--no-card"},
         1,
         "No KX77 MEMORIX card found in system.\n",
         {in(0x26D, 0xFF), in(0x20D, 0xFF), in(0x21D, 0xFF), in(0x25D, 0xFF)},
         0},
        {"card at a base that is not a candidate",
         {"--card", "base=0x300"},
         1,
         "No KX77 MEMORIX card found in system.\n",
         {in(0x26D, 0xFF), in(0x20D, 0xFF), in(0x21D, 0xFF), in(0x25D, 0xFF)},
         0},
        {"legacy firmware 0x07",
         {"--card", "build=0x07"},
         2,
         "Card at 0x268 has legacy firmware (BUILD_ID=0x07).\n"
         "BANKTEST requires v0.8+ CPLD firmware.\n",
         {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11), in(0x26A, 0x07)},
         0},
        {"legacy firmware 0x00 at the last candidate",
         {"--card", "base=0x258,build=0,hw=0x2F"},
         2,
         "Card at 0x258 has legacy firmware (BUILD_ID=0x00).\n"
         "BANKTEST requires v0.8+ CPLD firmware.\n",
         {in(0x26D, 0xFF), in(0x20D, 0xFF), in(0x21D, 0xFF), in(0x25D, 0x4B), in(0x25E, 0x58),
          in(0x25F, 0x2F), in(0x25A, 0x00)},
         0},
        {"bank 0 missing: nothing touched",
         {"--card", "banks=0xFE"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: not tried, bank-mask bit 0 reads 0 (bank 0, U2).\n",
         {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11), in(0x26A, 0x08), in(0x26C, 0xFE),
          in(0x268, 0), in(0x269, 0)},
         0x268},
        {"no banks at all",
         {"--card", "banks=0"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: not tried, bank-mask bit 0 reads 0 (bank 0, U2).\n",
         {in(0x26D, 0x4B), in(0x26E, 0x58), in(0x26F, 0x11), in(0x26A, 0x08), in(0x26C, 0x00),
          in(0x268, 0), in(0x269, 0)},
         0x268},
        {"frame none: both segments probed and restored, under page 0 and bank 1's first page",
         {"--card", "frame=none"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 nothing answers; 0xE000 nothing answers; under page 32 (bank 1, U3): "
         "0xD000 nothing answers; 0xE000 nothing answers; the same under the first page of "
         "bank(s) 2 3. DIP5 and DIP6 are both off: the card has no frame.\n",
         concat(IDENT_268, no_frame_under_any_bank(0x268)),
         0x268},
        {"firmware 0x08 accepted (frame none ends the run)",
         {"--card", "frame=none,build=8", "--", "/B268"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 nothing answers; 0xE000 nothing answers; under page 32 (bank 1, U3): "
         "0xD000 nothing answers; 0xE000 nothing answers; the same under the first page of "
         "bank(s) 2 3. DIP5 and DIP6 are both off: the card has no frame.\n",
         concat(IDENT_268, no_frame_under_any_bank(0x268)),
         0x268},
        {"firmware 0xFF accepted (frame none ends the run)",
         {"--card", "frame=none,build=0xFF,base=0x208,banks=0x01"},
         3,
         "Card at 0x208: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 nothing answers; 0xE000 nothing answers. DIP5 and DIP6 are both "
         "off: the card has no frame.\n",
         concat({in(0x26D, 0xFF), in(0x20D, 0x4B), in(0x20E, 0x58), in(0x20F, 0x11),
                 in(0x20A, 0xFF), in(0x20C, 0x01), in(0x208, 0), in(0x209, 0)},
                nothing_at_either(0x208, 0x00)),
         0x208},
        {"bank 0 alone and floating: the frame test cannot see its byte, and names U2 first",
         {"--card", "banks=0x01", "--fault", "0:float"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 nothing answers; 0xE000 nothing answers. Bank 0 is the only bank: "
         "U2 first, then DIP5/DIP6.\n",
         concat(IDENT_268_BANK_0, nothing_at_either(0x268, 0x00)),
         0x268},
        {"bank 0 alone and dead: reads 0x00 at D000h, which then does not follow the page "
         "register",
         {"--card", "banks=0x01", "--fault", "0:dead"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 stuck at 0x00 (a chip holds the bus); 0xE000 nothing answers. Bank "
         "0 is the only bank: U2 first, then DIP5/DIP6.\n",
         concat(IDENT_268_BANK_0,
                {out(0x268, 0x00),    peek(0xD0000, 0x00), poke(0xD0000, 0xA5), peek(0xD0000, 0x00),
                 poke(0xD0000, 0x00), peek(0xE0000, 0xFF), poke(0xE0000, 0xA5), peek(0xE0000, 0xFF),
                 poke(0xE0000, 0xFF), peek(0xD0000, 0x00), poke(0xD0000, 0xA5), out(0x268, 0x1F),
                 peek(0xD0000, 0x00), poke(0xD0000, 0x5A), peek(0xD0000, 0x00), out(0x268, 0x00),
                 peek(0xD0000, 0x00), out(0x268, 0x1F),    poke(0xD0000, 0x00), out(0x268, 0x00),
                 poke(0xD0000, 0x00)}),
         0x268},
        {"RAM at D000h (its first byte 0x8F) and no card frame: refused as memory that ignores the "
         "page register",
         {"--ram", "D000", "--card", "frame=none"},
         3,
         "Card at 0x268: no page frame detected.\n"
         "Check DIP5/DIP6 setting and Bank 0 population.\n"
         "Frame test: 0xD000 ignores the page register (another adapter, or no latch); 0xE000 "
         "nothing answers; under page 32 (bank 1, U3): 0xE000 nothing answers; the same under "
         "the first page of bank(s) 2 3. DIP5 and DIP6 are both off: the card has no frame.\n",
         concat(concat(IDENT_268, {out(0x268, 0x00),    peek(0xD0000, 0x8F), poke(0xD0000, 0xA5),
                                   peek(0xD0000, 0xA5), poke(0xD0000, 0x8F), poke(0xD0000, 0xA5),
                                   out(0x268, 0x1F),    peek(0xD0000, 0xA5), poke(0xD0000, 0x5A),
                                   peek(0xD0000, 0x5A), out(0x268, 0x00),    peek(0xD0000, 0x5A),
                                   out(0x268, 0x1F),    poke(0xD0000, 0xA5), out(0x268, 0x00),
                                   poke(0xD0000, 0x8F), peek(0xE0000, 0xFF), poke(0xE0000, 0xA5),
                                   peek(0xE0000, 0xFF), poke(0xE0000, 0xFF)}),
                second_try(0x268, false, true)),
         0x268},
    };
}

TEST(EarlyExits, MessageCodeAndEveryBusCycle) {
    for (const EarlyExit& e : early_exits()) {
        SCOPED_TRACE(e.name);
        BenchOptions options = setup_bench(e.words);
        // Sentinels: identification that refuses the firmware must not reset these.
        for (int n = 0; n < 8; n++) chip_state[n] = 7;
        simbus_log_start(1000);
        std::string text;
        int code = run_program(options, &text);
        simbus_log_stop();
        EXPECT_EQ(code, e.code);
        EXPECT_EQ(text, e.text);
        expect_cycles(simbus.log, e.cycles, e.dip_base);
        EXPECT_EQ(simbus.log_dropped, 0u);
        if (e.code == 2) {
            for (int n = 0; n < 8; n++) EXPECT_EQ(chip_state[n], 7) << "bank " << n;
        }
    }
}

TEST(CardAccess, StartupOfADefaultCardReadsThenFindsFrameAtD000) {
    attach_program_pc(test_card());
    simbus_log_start(default_card_startup().size());
    std::string text;
    EXPECT_EQ(run_app({"/R:1"}, &text), 0);
    expect_cycles(simbus.log, default_card_startup(), 0x268);
    EXPECT_EQ(card_info.io_base, 0x268);
    EXPECT_EQ(card_info.hw_version, 0x11);
    EXPECT_EQ(card_info.build_id, 0x08);
    EXPECT_EQ(card_info.bank_mask, 0x0F);
    EXPECT_EQ(card_info.frame_seg, 0xD000);
    EXPECT_EQ(card_info.dip_low, 0x01);
    EXPECT_EQ(card_info.dip_high, 0x02);
    // The program reads offset 3 never and writes only offset 0.
    EXPECT_EQ(simbus.port_reads[0x26B], 0u);
    for (int off = 1; off < 8; off++) EXPECT_EQ(simbus.port_writes[0x268 + off], 0u) << off;
    // Nothing probed at E000h once D000h answered.
    EXPECT_EQ(simbus_seg_reads(0xE000) + simbus_seg_writes(0xE000), 0u);
}

TEST(CardAccess, ProbeStopsAfterAWrongFirstSignatureByte) {
    attach_program_pc(no_card());
    FakeRegisters regs = {{0, 0, 0, 0, 0, 0x4A, 0x58, 0}, 0x218};
    attach_fake_registers(&regs);
    simbus_log_start(10);
    EXPECT_FALSE(card_probe(0x218));
    expect_cycles(simbus.log, {in(0x21D, 0x4A)});
}

TEST(CardAccess, ProbeWantsBothSignatureBytes) {
    attach_program_pc(no_card());
    FakeRegisters regs = {{0, 0, 0, 0, 0, 0x4B, 0x59, 0}, 0x268};
    attach_fake_registers(&regs);
    simbus_log_start(10);
    EXPECT_FALSE(card_probe(0x268));
    expect_cycles(simbus.log, {in(0x26D, 0x4B), in(0x26E, 0x59)});
    regs.regs[6] = 0x58;
    simbus_log_start(10);
    EXPECT_TRUE(card_probe(0x268));
    expect_cycles(simbus.log, {in(0x26D, 0x4B), in(0x26E, 0x58)});
}

TEST(CardAccess, HalfASignatureEverywhereIsNoCardInTheSystem) {
    attach_program_pc(no_card());
    FakeRegisters regs = {{0, 0, 0, 0, 0, 0x4B, 0x00, 0}, 0x268};
    attach_fake_registers(&regs);
    simbus_log_start(100);
    std::string text;
    EXPECT_EQ(run_app({}, &text), 1);
    EXPECT_EQ(text, "No KX77 MEMORIX card found in system.\n");
    expect_cycles(simbus.log, {in(0x26D, 0x4B), in(0x26E, 0x00), in(0x20D, 0xFF), in(0x21D, 0xFF),
                               in(0x25D, 0xFF)});
}

TEST(CardAccess, DipBitsAreMaskedFromJunk) {
    attach_program_pc(no_card());
    FakeRegisters regs = {{0xF3, 0xFE, 0x08, 0x00, 0x05, 0x4B, 0x58, 0x12}, 0x258};
    attach_fake_registers(&regs);
    simbus_log_start(10);
    EXPECT_TRUE(card_identify(0x258));
    expect_cycles(simbus.log, {in(0x25F, 0x12), in(0x25A, 0x08), in(0x25C, 0x05), in(0x258, 0xF3),
                               in(0x259, 0xFE)});
    EXPECT_EQ(card_info.io_base, 0x258);
    EXPECT_EQ(card_info.hw_version, 0x12);
    EXPECT_EQ(card_info.dip_low, 0x03);
    EXPECT_EQ(card_info.dip_high, 0x02);
    EXPECT_EQ(card_info.frame_seg, 0);
}

TEST(CardAccess, TheCardsUndrivenDipBitsDoNotReachCardInfo) {
    for (uint8_t dip = 0; dip < 16; dip++) {
        SCOPED_TRACE(dip);
        SimCardConfig card = test_card();
        card.dip_low = dip;
        card.dip_high = dip & 3u;
        attach_program_pc(card);
        simbus_log_start(10);
        EXPECT_TRUE(card_identify(0x268));
        ASSERT_EQ(simbus.log.size(), 5u);
        EXPECT_EQ(simbus.log[3].value & 0x0F, dip);
        EXPECT_EQ(card_info.dip_low, dip);
        EXPECT_EQ(card_info.dip_high, dip & 3u);
    }
}

TEST(CardAccess, FirmwareGateAcceptsEightAndAbove) {
    for (unsigned build = 0; build <= 0xFF; build++) {
        SCOPED_TRACE(build);
        FakeRegisters regs = {{0, 0, (uint8_t)build, 0, 0x01, 0x4B, 0x58, 0x11}, 0x268};
        attach_program_pc(no_card());
        attach_fake_registers(&regs);
        EXPECT_EQ(card_identify(0x268), build >= 8 ? 1 : 0);
        EXPECT_EQ(card_info.build_id, build);
        EXPECT_EQ(simbus.cycles, build >= 8 ? 5u : 2u);
    }
}

TEST(CardAccess, IdentificationResetsEveryBanksTestState) {
    const struct {
        uint8_t mask;
        ChipState states[8];
    } cases[] = {
        {0x00, {0, 0, 0, 0, 0, 0, 0, 0}}, {0x05, {1, 0, 1, 0, 0, 0, 0, 0}},
        {0xFE, {0, 1, 1, 1, 1, 1, 1, 1}}, {0x80, {0, 0, 0, 0, 0, 0, 0, 1}},
        {0xFF, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mask);
        FakeRegisters regs = {{0, 0, 0x08, 0, c.mask, 0x4B, 0x58, 0x11}, 0x268};
        attach_program_pc(no_card());
        attach_fake_registers(&regs);
        for (int n = 0; n < 8; n++) {
            chip_state[n] = CHIP_FAILED;
            bank_errors[n] = 1000 + n;
            bank_faults[n].valid = 1;
            bank_faults[n].first_page = 77;
        }
        EXPECT_TRUE(card_identify(0x268));
        for (int n = 0; n < 8; n++) {
            EXPECT_EQ(chip_state[n], c.states[n]) << "bank " << n;
            EXPECT_EQ(bank_errors[n], 0) << "bank " << n;
            EXPECT_EQ(bank_faults[n].valid, 0) << "bank " << n;
            EXPECT_EQ(bank_faults[n].first_page, 77) << "only the flag is cleared";
        }
    }
}

TEST(CardAccess, FrameTestRestoresTheBytesItFoundAtD000) {
    setup_bench({});
    simcard.mem[0][0] = 0x3C;           // what page 0 of bank 0 held before the program ran
    simcard.mem[0][31 * 16384] = 0xC3;  // and page 31
    ASSERT_TRUE(card_probe(0x268));
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(40);
    EXPECT_EQ(card_find_frame(), 0xD000);
    expect_cycles(simbus.log, concat({out(0x268, 0x00)},
                                     frame_follow_cycles(0x268, 0xD0000, 0x3C, 0xC3, 0x5A, 0xA5)));
    EXPECT_EQ(simcard_peek_bank(0, 0), 0x3C);
    EXPECT_EQ(simcard_peek_bank(0, 31 * 16384), 0xC3);
    EXPECT_EQ(simcard.page, 0) << "page 0 is left selected";
}

// Page 0 selected, then the four probe cycles at D000h, where nothing answers.
const std::vector<SimCycle> PAGE_0_THEN_D000_FLOATS = {out(0x268, 0x00), peek(0xD0000, 0xFF),
                                                       poke(0xD0000, 0xA5), peek(0xD0000, 0xFF),
                                                       poke(0xD0000, 0xFF)};

TEST(CardAccess, FrameAtE000IsFoundAfterD000RefusesAndBothBytesAreRestored) {
    setup_bench({"--card", "frame=E000"});
    simcard.mem[0][0] = 0x3C;
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(40);
    EXPECT_EQ(card_find_frame(), 0xE000);
    expect_cycles(simbus.log, concat(PAGE_0_THEN_D000_FLOATS,
                                     frame_follow_cycles(0x268, 0xE0000, 0x3C, 0x00, 0x5A, 0xA5)));
    EXPECT_EQ(simcard_peek_bank(0, 0), 0x3C);
}

TEST(CardAccess, RamThatReadsBackA5IsRefusedAndKeepsItsByte) {
    setup_bench({"--card", "frame=none"});
    TestRam e000 = {};
    attach_test_ram(&e000, 0xE000);
    e000.bytes[0] = 0x3C;
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(60);
    EXPECT_EQ(card_find_frame(), 0);
    // The RAM's one byte takes both pages' writes: page 0 reads back 0x5A.
    // D000h, where nothing answered, is tried again under banks 1 to 3; the
    // RAM at E000h is written no more.
    expect_cycles(simbus.log,
                  concat(concat(PAGE_0_THEN_D000_FLOATS,
                                frame_follow_cycles(0x268, 0xE0000, 0x3C, 0xA5, 0x5A, 0x5A)),
                         second_try(0x268, true, false)));
    EXPECT_EQ(e000.bytes[0], 0x3C);
}

// What answers at each segment and what the frame test must make of it.
struct FrameCase {
    const char* name;
    const char* card_frame;  // where the card's frame is
    uint16_t ram_seg;        // where plain RAM answers, 0 for nowhere
    uint16_t found;
};

// RAM at D000h stands for another adapter's buffer or an upper memory block.
const FrameCase FRAME_CASES[] = {
    {"card at D000h", "frame=D000", 0, 0xD000},
    {"card at E000h", "frame=E000", 0, 0xE000},
    {"RAM at D000h, card at E000h", "frame=E000", 0xD000, 0xE000},
    {"RAM at D000h, no card frame", "frame=none", 0xD000, 0},
    {"card at D000h, RAM at E000h", "frame=D000", 0xE000, 0xD000},
    {"RAM at E000h, no card frame", "frame=none", 0xE000, 0},
};

TEST(CardAccess, OnlyMemoryThatFollowsThePageRegisterIsTheFrame) {
    for (const FrameCase& c : FRAME_CASES) {
        SCOPED_TRACE(c.name);
        setup_bench({"--card", c.card_frame});
        static TestRam ram, before;
        // Whatever the RAM held, 0xA5 and 0x5A among it, it must end the same.
        for (int i = 0; i < 16384; i++) ram.bytes[i] = (uint8_t)(i * 7 + 0x5A);
        ram.bytes[0] = 0xA5;
        before = ram;
        if (c.ram_seg) attach_test_ram(&ram, c.ram_seg);
        ASSERT_TRUE(card_identify(0x268));
        EXPECT_EQ(card_find_frame(), c.found);
        EXPECT_EQ(memcmp(ram.bytes, before.bytes, sizeof ram.bytes), 0);
        EXPECT_EQ(simcard.page, 0) << "page 0 is left selected";
        for (uint32_t a : {0u, 31u * 16384})
            EXPECT_EQ(simcard_peek_bank(0, a), 0) << "the card's bytes are restored too";
    }
}

// The card's frame seen through a bad data line or a bad first byte of
// bank 0 still follows the page register: it is taken, after the segments
// that read 0xA5 back right have had their turn, and what RAM elsewhere
// held is kept.
struct WrongBitsFrameCase {
    const char* name;
    std::vector<std::string> words;
    uint16_t ram_seg;
    uint16_t found;
};

const WrongBitsFrameCase WRONG_BITS_FRAME_CASES[] = {
    {"data line D1 stuck high", {"--card-fault", "data-bit:1:high"}, 0, 0xD000},
    {"data lines D6 and D7 bridged", {"--card-fault", "data-bridge:6:7:or"}, 0, 0xD000},
    {"D0 stuck low, frame at E000h",
     {"--card", "frame=E000", "--card-fault", "data-bit:0:low"},
     0,
     0xE000},
    {"bank 0's D1 stuck high", {"--fault", "0:stuck-high:0x02"}, 0, 0xD000},
    {"bank 0's first byte flips a bit", {"--fault", "0:flip:0:0x10"}, 0, 0xD000},
    {"RAM at D000h reads 0xA5 back, the card at E000h does not",
     {"--card", "frame=E000", "--card-fault", "data-bit:3:high"},
     0xD000,
     0xE000},
    {"RAM at E000h is never taken for a card frame with bad bits at D000h",
     {"--card-fault", "data-bit:4:high"},
     0xE000,
     0xD000},
};

TEST(CardAccess, TheCardsFrameIsFoundThroughWrongBits) {
    for (const WrongBitsFrameCase& c : WRONG_BITS_FRAME_CASES) {
        SCOPED_TRACE(c.name);
        setup_bench(c.words);
        static TestRam ram, before;
        for (int i = 0; i < 16384; i++) ram.bytes[i] = (uint8_t)(i * 5 + 3);
        before = ram;
        if (c.ram_seg) attach_test_ram(&ram, c.ram_seg);
        simcard.mem[0][0] = 0x3C;
        simcard.mem[0][31 * 16384] = 0xC3;
        ASSERT_TRUE(card_identify(0x268));
        EXPECT_EQ(card_find_frame(), c.found);
        EXPECT_EQ(memcmp(ram.bytes, before.bytes, sizeof ram.bytes), 0);
        EXPECT_EQ(simcard.page, 0) << "page 0 is left selected";
        int at = c.found == 0xD000 ? 0 : 1;
        EXPECT_EQ(card_frame_probes[at].seen, FRAME_FOLLOWS);
    }
}

// Bank 0's chip not driving or holding the bus hides the frame under page 0;
// under the first page of the lowest other installed bank it answers and
// follows the page register, and is the card's frame. Memory at a segment
// under page 0 rules the second try out, so it is written no more.
struct OtherBankFrameCase {
    const char* name;
    std::vector<std::string> words;
    uint16_t ram_seg;
    uint16_t found;
    int other_bank;  // where the second try went, -1 for none
};

const OtherBankFrameCase OTHER_BANK_FRAME_CASES[] = {
    {"bank 0 floats, frame at D000h", {"--fault", "0:float"}, 0, 0xD000, 1},
    {"bank 0 holds the bus, frame at D000h", {"--fault", "0:dead"}, 0, 0xD000, 1},
    {"bank 0 floats, frame at E000h, bank 2 next",
     {"--card", "frame=E000,banks=0x05", "--fault", "0:float"},
     0,
     0xE000,
     2},
    {"bank 0 floats, bank 7 the only other",
     {"--card", "banks=0x81", "--fault", "0:float"},
     0,
     0xD000,
     7},
    {"no frame anywhere", {"--card", "frame=none"}, 0, 0, 1},
    {"bank 0 floats, RAM at E000h: the second try at D000h only",
     {"--fault", "0:float"},
     0xE000,
     0xD000,
     1},
    {"bank 0 alone floats: no other bank to try",
     {"--card", "banks=0x01", "--fault", "0:float"},
     0,
     0,
     -1},
};

TEST(CardAccess, BankZerosChipAtFaultTheFrameAnswersUnderAnotherBank) {
    for (const OtherBankFrameCase& c : OTHER_BANK_FRAME_CASES) {
        SCOPED_TRACE(c.name);
        setup_bench(c.words);
        static TestRam ram, before;
        for (int i = 0; i < 16384; i++) ram.bytes[i] = (uint8_t)(i * 3 + 1);
        before = ram;
        if (c.ram_seg) attach_test_ram(&ram, c.ram_seg);
        if (c.other_bank > 0) {
            simcard.mem[c.other_bank][0] = 0x3C;
            simcard.mem[c.other_bank][31 * 16384] = 0xC3;
        }
        ASSERT_TRUE(card_identify(0x268));
        EXPECT_EQ(card_find_frame(), c.found);
        EXPECT_EQ(card_frame_other_bank, c.other_bank);
        EXPECT_EQ(memcmp(ram.bytes, before.bytes, sizeof ram.bytes), 0);
        EXPECT_EQ(simcard.page, 0) << "page 0 is left selected";
        if (c.other_bank > 0) {
            EXPECT_EQ(simcard_peek_bank(c.other_bank, 0), 0x3C);
            EXPECT_EQ(simcard_peek_bank(c.other_bank, 31 * 16384), 0xC3);
        }
        if (c.found) {
            EXPECT_EQ(card_frame_other_probes[c.found == 0xD000 ? 0 : 1].seen, FRAME_FOLLOWS);
        }
    }
}

// The second try's cycles: page 0 found nothing at either segment, bank 1's
// first page is selected, the frame test runs at D000h from page 32 (its
// other page 63), and page 0 is selected again: 17 cycles more than a
// healthy bank 0 takes, the four of E000h under page 0 among them.
TEST(CardAccess, TheSecondTryUnderAnotherBankCostsItsCyclesOnly) {
    setup_bench({"--fault", "0:float"});
    simcard.mem[1][0] = 0x3C;
    simcard.mem[1][31 * 16384] = 0xC3;
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(60);
    EXPECT_EQ(card_find_frame(), 0xD000);
    std::vector<SimCycle> want = nothing_at_either(0x268, 0x00);
    want.push_back(out(0x268, 0x20));
    want = concat(want, frame_follow_cycles(0x268, 0xD0000, 0x3C, 0xC3, 0x5A, 0xA5, 0x20));
    want.push_back(out(0x268, 0x00));
    expect_cycles(simbus.log, want);
}

// A second card-like memory at D000h that follows the same page register
// is taken first, as D000h is probed first.
struct PagedRam {
    uint8_t bytes[256];
};

PagedRam paged_d000;

uint8_t paged_read(void*, uint32_t) { return paged_d000.bytes[simcard.page]; }
void paged_write(void*, uint32_t, uint8_t value) { paged_d000.bytes[simcard.page] = value; }

TEST(CardAccess, D000WinsWhenBothSegmentsFollowThePageRegister) {
    setup_bench({"--card", "frame=E000"});
    paged_d000 = PagedRam{};
    paged_d000.bytes[0] = 0x99;
    paged_d000.bytes[31] = 0x66;
    simbus_claim_mem(0xD0000, 0xD3FFF, paged_read, paged_write, nullptr);
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(40);
    EXPECT_EQ(card_find_frame(), 0xD000);
    expect_cycles(simbus.log, concat({out(0x268, 0x00)},
                                     frame_follow_cycles(0x268, 0xD0000, 0x99, 0x66, 0x5A, 0xA5)));
    EXPECT_EQ(paged_d000.bytes[0], 0x99);
    EXPECT_EQ(paged_d000.bytes[31], 0x66);
    EXPECT_EQ(simbus_seg_reads(0xE000) + simbus_seg_writes(0xE000), 0u);
}

// Memory that ignores writes but happens to hold 0xA5 passes the probe;
// page 31 reading back 0xA5 after 0x5A was written there gives it away.
TEST(CardAccess, MemoryThatAlwaysReadsA5IsNoFrame) {
    setup_bench({"--card", "frame=none"});
    simbus_claim_mem(
        0xD0000, 0xD3FFF, [](void*, uint32_t) -> uint8_t { return 0xA5; },
        [](void*, uint32_t, uint8_t) {}, nullptr);
    ASSERT_TRUE(card_identify(0x268));
    EXPECT_EQ(card_find_frame(), 0);
    EXPECT_EQ(simcard.page, 0);
}

TEST(CardAccess, FrameDetectionStoresNothingItself) {
    setup_bench({"--card", "frame=E000"});
    ASSERT_TRUE(card_identify(0x268));
    EXPECT_EQ(card_find_frame(), 0xE000);
    EXPECT_EQ(card_info.frame_seg, 0);
}

TEST(CardAccess, SelectPageWritesTheNumberToOffsetZero) {
    setup_bench({"--card", "banks=0xFF"});
    ASSERT_TRUE(card_identify(0x268));
    simbus_log_start(10);
    card_select_page(255);
    card_select_page(0);
    card_select_page(37);
    expect_cycles(simbus.log, {out(0x268, 0xFF), out(0x268, 0x00), out(0x268, 37)});
    EXPECT_EQ(simcard.page, 37);
}

}  // namespace
