// The bench command line: card settings, faults, scripted keys, "--" and the
// words handed on to the program; every malformed word is refused by name.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/cli/fault_options.h"
#include "bench/cli/option_text.h"
#include "simpc/bus.h"
#include "simpc/rom.h"
#include "tests/bench_harness.h"

namespace {

BenchOptions parse_ok(const std::vector<std::string>& words) {
    BenchOptions o;
    std::string error;
    EXPECT_TRUE(parse_bench_words(words, &o, &error)) << error;
    return o;
}

TEST(BenchOptions, DefaultsAreTheStandardCard) {
    BenchOptions o = parse_ok({});
    EXPECT_TRUE(o.card.present);
    EXPECT_EQ(o.card.base, 0x268);
    EXPECT_EQ(o.card.hw_version, 0x11);
    EXPECT_EQ(o.card.build_id, 0x08);
    EXPECT_EQ(o.card.bank_mask, 0x0F);
    EXPECT_EQ(o.card.frame_seg, 0xD000);
    EXPECT_EQ(o.card.dip_low, 0x01);
    EXPECT_EQ(o.card.dip_high, 0x02);
    for (int b = 0; b < 8; b++) EXPECT_EQ(o.card.faults[b].kind, SIM_FAULT_NONE);
    EXPECT_TRUE(o.keys.empty());
    EXPECT_TRUE(o.program_args.empty());
    EXPECT_FALSE(o.help);
}

TEST(BenchOptions, CardSettingsInHexAndDecimal) {
    BenchOptions o = parse_ok({"--card", "base=0x218,hw=0x2A,build=255,banks=0xF0,frame=E000"});
    EXPECT_EQ(o.card.base, 0x218);
    EXPECT_EQ(o.card.hw_version, 0x2A);
    EXPECT_EQ(o.card.build_id, 0xFF);
    EXPECT_EQ(o.card.bank_mask, 0xF0);
    EXPECT_EQ(o.card.frame_seg, 0xE000);
    BenchOptions d = parse_ok({"--card=base=600,banks=255,frame=0xd000"});
    EXPECT_EQ(d.card.base, 0x258);
    EXPECT_EQ(d.card.bank_mask, 0xFF);
    EXPECT_EQ(d.card.frame_seg, 0xD000);
    EXPECT_EQ(parse_ok({"--card", "frame=none"}).card.frame_seg, 0);
    EXPECT_EQ(parse_ok({"--card", "base=0xFFF8"}).card.base, 0xFFF8);
    EXPECT_FALSE(parse_ok({"--no-card"}).card.present);
    EXPECT_TRUE(parse_ok({"--help"}).help);
}

TEST(BenchOptions, CardWordsAddUp) {
    BenchOptions o = parse_ok({"--card", "banks=3", "--card", "hw=0x12,base=0x208"});
    EXPECT_EQ(o.card.bank_mask, 0x03);
    EXPECT_EQ(o.card.base, 0x208);
    EXPECT_EQ(o.card.hw_version, 0x12);
}

TEST(BenchOptions, DipSwitchesFollowBaseAndFrameUnlessGiven) {
    const struct {
        std::vector<std::string> words;
        uint8_t dip_low, dip_high;
    } cases[] = {
        {{"--card", "base=0x268"}, 0x01, 0x02},
        {{"--card", "base=0x208"}, 0x02, 0x02},
        {{"--card", "base=0x218,frame=E000"}, 0x04, 0x01},
        {{"--card", "base=0x258,frame=none"}, 0x08, 0x00},
        {{"--card", "base=0x300"}, 0x00, 0x02},
        {{"--card", "dip=0x5,base=0x258"}, 0x05, 0x02},
        {{"--card", "base=0x258", "--card", "dip=0"}, 0x00, 0x02},
        {{"--card", "dip-high=3,frame=E000"}, 0x01, 0x03},
        {{"--card", "dip=15,dip-high=0"}, 0x0F, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        BenchOptions o = parse_ok(c.words);
        EXPECT_EQ(o.card.dip_low, c.dip_low);
        EXPECT_EQ(o.card.dip_high, c.dip_high);
    }
}

TEST(BenchOptions, EveryFaultKind) {
    BenchOptions o =
        parse_ok({"--card", "banks=0xFF", "--fault", "0:float", "--fault", "1:dead", "--fault",
                  "2:stuck-high:0x80", "--fault", "3:stuck-low:12", "--fault", "4:addr:18",
                  "--fault=5:flip:0x7FFFF:0xFF", "--fault", "6:addr:0"});
    const SimFault* f = o.card.faults;
    EXPECT_EQ(f[0].kind, SIM_FAULT_FLOAT);
    EXPECT_EQ(f[1].kind, SIM_FAULT_DEAD);
    EXPECT_EQ(f[2].kind, SIM_FAULT_STUCK_HIGH);
    EXPECT_EQ(f[2].mask, 0x80);
    EXPECT_EQ(f[3].kind, SIM_FAULT_STUCK_LOW);
    EXPECT_EQ(f[3].mask, 12);
    EXPECT_EQ(f[4].kind, SIM_FAULT_ADDR);
    EXPECT_EQ(f[4].line, 18);
    EXPECT_EQ(f[5].kind, SIM_FAULT_FLIP);
    EXPECT_EQ(f[5].addr, 0x7FFFFu);
    EXPECT_EQ(f[5].mask, 0xFF);
    EXPECT_EQ(f[6].kind, SIM_FAULT_ADDR);
    EXPECT_EQ(f[6].line, 0);
    EXPECT_EQ(f[7].kind, SIM_FAULT_NONE);
}

TEST(BenchOptions, ChipFaultKindsAndDelays) {
    BenchOptions o = parse_ok(
        {"--card", "banks=0xFF", "--fault", "0:cell:0x1234:3:1@pages=5", "--fault", "1:cell:0:0:0",
         "--fault", "2:transition:0x7FFFF:7:up", "--fault", "3:transition:0x10:0:down", "--fault",
         "4:couple:0x100:0x5000:0x81", "--fault", "5:retention:0x300:4294967295", "--fault",
         "6:float@pages=0xFFFFFFFF", "--fault", "7:addr:3@pages=1"});
    const struct {
        SimFaultKind kind;
        uint8_t mask;
        uint32_t addr, victim, accesses, at_pages;
    } want[] = {
        {SIM_FAULT_CELL_HIGH, 0x08, 0x1234, 0, 0, 5},
        {SIM_FAULT_CELL_LOW, 0x01, 0, 0, 0, 0},
        {SIM_FAULT_NO_RISE, 0x80, 0x7FFFF, 0, 0, 0},
        {SIM_FAULT_NO_FALL, 0x01, 0x10, 0, 0, 0},
        {SIM_FAULT_COUPLE, 0x81, 0x100, 0x5000, 0, 0},
        {SIM_FAULT_RETENTION, 0, 0x300, 0, 0xFFFFFFFFu, 0},
        {SIM_FAULT_FLOAT, 0, 0, 0, 0, 0xFFFFFFFFu},
        {SIM_FAULT_ADDR, 0, 0, 0, 0, 1},
    };
    for (int b = 0; b < 8; b++) {
        SCOPED_TRACE(b);
        const SimFault& f = o.card.faults[b];
        EXPECT_EQ(f.kind, want[b].kind);
        EXPECT_EQ(f.mask, want[b].mask);
        EXPECT_EQ(f.addr, want[b].addr);
        EXPECT_EQ(f.victim, want[b].victim);
        EXPECT_EQ(f.accesses, want[b].accesses);
        EXPECT_EQ(f.at_pages, want[b].at_pages);
    }
    EXPECT_EQ(o.card.faults[7].line, 3);
}

TEST(BenchOptions, CouplingStuckOpenAndLeakWords) {
    BenchOptions o = parse_ok(
        {"--card", "banks=0xFF", "--fault", "0:cf-invert:0x100:3:0x4100:5:up", "--fault",
         "1:cf-invert:0x100:3:0x100:4:down", "--fault", "2:cf-idem:0x7FFFF:7:0:0:down:1", "--fault",
         "3:cf-state:0x10:0:0x20:7:1:0", "--fault", "4:stuck-open:0x3FFF", "--fault",
         "5:leak:0x200:6:1500:1", "--fault", "6:cf-state:0x10:0:0x10:1:0:1@pages=9"});
    const struct {
        SimFaultKind kind;
        uint8_t mask, victim_mask;
        uint32_t addr, victim, accesses;
        bool rising, state, forced;
    } want[] = {
        {SIM_FAULT_CF_INVERT, 0x08, 0x20, 0x100, 0x4100, 0, true, false, false},
        {SIM_FAULT_CF_INVERT, 0x08, 0x10, 0x100, 0x100, 0, false, false, false},
        {SIM_FAULT_CF_IDEMPOTENT, 0x80, 0x01, 0x7FFFF, 0, 0, false, false, true},
        {SIM_FAULT_CF_STATE, 0x01, 0x80, 0x10, 0x20, 0, false, true, false},
        {SIM_FAULT_STUCK_OPEN, 0, 0, 0x3FFF, 0, 0, false, false, false},
        {SIM_FAULT_LEAK, 0x40, 0, 0x200, 0, 1500, false, false, true},
        {SIM_FAULT_CF_STATE, 0x01, 0x02, 0x10, 0x10, 0, false, false, true},
    };
    for (int b = 0; b < 7; b++) {
        SCOPED_TRACE(b);
        const SimFault& f = o.card.faults[b];
        EXPECT_EQ(f.kind, want[b].kind);
        EXPECT_EQ(f.mask, want[b].mask);
        EXPECT_EQ(f.victim_mask, want[b].victim_mask);
        EXPECT_EQ(f.addr, want[b].addr);
        EXPECT_EQ(f.victim, want[b].victim);
        EXPECT_EQ(f.accesses, want[b].accesses);
        EXPECT_EQ(f.rising, want[b].rising);
        EXPECT_EQ(f.state, want[b].state);
        EXPECT_EQ(f.forced, want[b].forced);
    }
    EXPECT_EQ(o.card.faults[6].at_pages, 9u);
}

// The faults set off by an operation that is no transition: the value the
// disturbed bit holds, the aggressor's state, a blocked transition's way
// and a disturb coupling's operation each come from their own word.
TEST(BenchOptions, OperationFaultWords) {
    BenchOptions o = parse_ok(
        {"--card", "banks=0xFF", "--fault", "0:write-disturb:0x100:3:1", "--fault",
         "1:incorrect-read:0x7FFFF:0:0", "--fault", "2:cf-transition:0x10:0:0x20:7:1:down",
         "--fault", "3:cf-deceptive-read:0x10:0:0x10:1:0:1", "--fault",
         "4:cf-disturb:0x10:2:0x4000:5:r:0:1", "--fault", "5:cf-disturb:0x10:2:0x4000:5:w:1:0"});
    const struct {
        SimFaultKind kind;
        uint8_t mask, victim_mask;
        uint32_t addr, victim;
        bool rising, state, held, by_read;
    } want[] = {
        {SIM_FAULT_WRITE_DISTURB, 0x08, 0, 0x100, 0, false, false, true, false},
        {SIM_FAULT_INCORRECT_READ, 0x01, 0, 0x7FFFF, 0, false, false, false, false},
        {SIM_FAULT_CF_TRANSITION, 0x01, 0x80, 0x10, 0x20, false, true, false, false},
        {SIM_FAULT_CF_DECEPTIVE_READ, 0x01, 0x02, 0x10, 0x10, false, false, true, false},
        {SIM_FAULT_CF_DISTURB, 0x04, 0x20, 0x10, 0x4000, false, false, true, true},
        {SIM_FAULT_CF_DISTURB, 0x04, 0x20, 0x10, 0x4000, false, true, false, false},
    };
    for (int b = 0; b < 6; b++) {
        SCOPED_TRACE(b);
        const SimFault& f = o.card.faults[b];
        EXPECT_EQ(f.kind, want[b].kind);
        EXPECT_EQ(f.mask, want[b].mask);
        EXPECT_EQ(f.victim_mask, want[b].victim_mask);
        EXPECT_EQ(f.addr, want[b].addr);
        EXPECT_EQ(f.victim, want[b].victim);
        EXPECT_EQ(f.rising, want[b].rising);
        EXPECT_EQ(f.state, want[b].state);
        EXPECT_EQ(f.held, want[b].held);
        EXPECT_EQ(f.by_read, want[b].by_read);
    }
    EXPECT_TRUE(parse_ok({"--fault", "1:cf-transition:0x10:0:0x20:7:0:up"}).card.faults[1].rising);
}

TEST(BenchOptions, BoardFaultsInTheOrderGiven) {
    BenchOptions o =
        parse_ok({"--card-fault", "page-bit:7:high", "--card-fault=page-bit:0:low", "--card-fault",
                  "page-bridge:4:5:or@pages=300", "--card-fault", "page-bridge:6:5:and",
                  "--card-fault", "ce-active:3", "--card-fault", "ce-short:0:7@pages=1",
                  "--card-fault", "data-bit:2:low", "--card-fault", "data-bridge:0:1:or"});
    const SimBoardFault want[] = {
        {SIM_BOARD_PAGE_BIT, 7, 0, true, 0},      {SIM_BOARD_PAGE_BIT, 0, 0, false, 0},
        {SIM_BOARD_PAGE_BRIDGE, 4, 5, true, 300}, {SIM_BOARD_PAGE_BRIDGE, 6, 5, false, 0},
        {SIM_BOARD_CE_ACTIVE, 3, 0, false, 0},    {SIM_BOARD_CE_SHORT, 0, 7, false, 1},
        {SIM_BOARD_DATA_BIT, 2, 0, false, 0},     {SIM_BOARD_DATA_BRIDGE, 0, 1, true, 0},
    };
    for (int i = 0; i < SIMCARD_BOARD_FAULTS; i++) {
        SCOPED_TRACE(i);
        const SimBoardFault& f = o.card.board_faults[i];
        EXPECT_EQ(f.kind, want[i].kind);
        EXPECT_EQ(f.a, want[i].a);
        EXPECT_EQ(f.b, want[i].b);
        EXPECT_EQ(f.high, want[i].high);
        EXPECT_EQ(f.at_pages, want[i].at_pages);
    }
    BenchOptions m = parse_ok({"--card", "banks=0x4F", "--card-fault", "mask-bit:6"});
    EXPECT_EQ(m.card.board_faults[0].kind, SIM_BOARD_MASK_BIT);
    EXPECT_EQ(m.card.board_faults[0].a, 6);
    EXPECT_EQ(m.card.board_faults[1].kind, SIM_BOARD_NONE);
}

// The address-line and register faults, and a window of page-register
// writes on any fault (the old @pages=N form keeps no end).
TEST(BenchOptions, AddressLineAndRegisterFaultsAndWindows) {
    const struct {
        const char* word;
        SimFaultKind kind;
        uint8_t line, line2;
        uint32_t at_pages, until_pages;
    } bank_words[] = {
        {"1:addr-high:0", SIM_FAULT_ADDR_HIGH, 0, 0, 0, 0},
        {"1:addr-high:18@pages=0x10-0x20", SIM_FAULT_ADDR_HIGH, 18, 0, 16, 32},
        {"1:addr-bridge:3:17:and", SIM_FAULT_ADDR_AND, 3, 17, 0, 0},
        {"1:addr-bridge:0x12:0:or@pages=7-7", SIM_FAULT_ADDR_OR, 18, 0, 7, 7},
        {"1:float@pages=1-4294967295", SIM_FAULT_FLOAT, 0, 0, 1, 0xFFFFFFFFu},
        {"1:dead@pages=9", SIM_FAULT_DEAD, 0, 0, 9, 0},
    };
    for (const auto& c : bank_words) {
        SCOPED_TRACE(c.word);
        const SimFault& f = parse_ok({"--fault", c.word}).card.faults[1];
        EXPECT_EQ(f.kind, c.kind);
        EXPECT_EQ(f.line, c.line);
        EXPECT_EQ(f.line2, c.line2);
        EXPECT_EQ(f.at_pages, c.at_pages);
        EXPECT_EQ(f.until_pages, c.until_pages);
    }
    const struct {
        const char* word;
        SimBoardFault fault;
    } board_words[] = {
        {"addr:0:high", {SIM_BOARD_ADDR_BIT, 0, 0, true, 0, 0}},
        {"addr:13:low@pages=2-3", {SIM_BOARD_ADDR_BIT, 13, 0, false, 2, 3}},
        {"addr-bridge:13:0:or", {SIM_BOARD_ADDR_BRIDGE, 13, 0, true, 0, 0}},
        {"addr-bridge:4:5:and", {SIM_BOARD_ADDR_BRIDGE, 4, 5, false, 0, 0}},
        {"reg-bit:build:7:high", {SIM_BOARD_REG_BIT, SIMCARD_REG_BUILD_ID, 7, true, 0, 0}},
        {"reg-bit:hw:0:low", {SIM_BOARD_REG_BIT, SIMCARD_REG_HW_VERSION, 0, false, 0, 0}},
        {"reg-bit:mask:3:low", {SIM_BOARD_REG_BIT, SIMCARD_REG_BANK_MASK, 3, false, 0, 0}},
        {"reg-bit:dip:3:high", {SIM_BOARD_REG_BIT, SIMCARD_REG_DIP_LOW, 3, true, 0, 0}},
        {"reg-bit:dip-high:1:low@pages=5-10",
         {SIM_BOARD_REG_BIT, SIMCARD_REG_DIP_HIGH, 1, false, 5, 10}},
        {"ce-short:1:2@pages=100-200", {SIM_BOARD_CE_SHORT, 1, 2, false, 100, 200}},
    };
    for (const auto& c : board_words) {
        SCOPED_TRACE(c.word);
        const SimBoardFault& f = parse_ok({"--card-fault", c.word}).card.board_faults[0];
        EXPECT_EQ(f.kind, c.fault.kind);
        EXPECT_EQ(f.a, c.fault.a);
        EXPECT_EQ(f.b, c.fault.b);
        EXPECT_EQ(f.high, c.fault.high);
        EXPECT_EQ(f.at_pages, c.fault.at_pages);
        EXPECT_EQ(f.until_pages, c.fault.until_pages);
    }
}

// --help lists every fault kind of the fault tables, each on a line of its
// own, and no line of it is wider than a terminal.
TEST(BenchOptions, TheUsageListsEveryFaultKindWithin80Columns) {
    std::string usage = bench_usage();
    for (BenchFaultGroup group : {BENCH_CHIP_FAULTS, BENCH_BOARD_FAULTS})
        for (const BenchFaultKind& k : bench_fault_kinds(group)) {
            EXPECT_NE(usage.find("\n          " + k.word + "  "), std::string::npos) << k.word;
            EXPECT_FALSE(k.description.empty()) << k.word;
        }
    size_t start = 0;
    for (size_t end; (end = usage.find('\n', start)) != std::string::npos; start = end + 1)
        EXPECT_LE(end - start, 80u) << usage.substr(start, end - start);
}

TEST(BenchOptions, RamBesideTheFrame) {
    const struct {
        std::vector<std::string> words;
        uint16_t ram_seg;
    } cases[] = {
        {{}, 0},
        {{"--ram", "D000", "--card", "frame=E000"}, 0xD000},
        {{"--ram=0xe000"}, 0xE000},
        {{"--card", "frame=none", "--ram", "0xD000"}, 0xD000},
        {{"--no-card", "--ram", "d000"}, 0xD000},
        // Like every other number, a segment may be decimal.
        {{"--ram", "53248", "--card", "frame=E000"}, 0xD000},
        {{"--ram=57344"}, 0xE000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.empty() ? "none" : c.words.back());
        EXPECT_EQ(parse_ok(c.words).ram_seg, c.ram_seg);
    }
}

// --rom-font takes another video BIOS's glyphs of codes 00h-7Fh whole; the
// machine's ROM then hands them out where its own were.
TEST(BenchOptions, RomFontOfAnotherBiosWhole) {
    char tmpl[] = "/tmp/banktest-romfont-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    auto font_file = [&dir](const std::string& name, size_t size) {
        std::string path = dir + "/" + name;
        FILE* f = fopen(path.c_str(), "wb");
        for (size_t i = 0; f && i < size; i++) fputc((int)((i * 7) ^ 0x5A) & 0xFF, f);
        if (f) fclose(f);
        return path;
    };
    std::string whole = font_file("whole.bin", 1024);
    const struct {
        std::string path;
        bool taken;
    } cases[] = {
        {whole, true},
        {font_file("short.bin", 1023), false},
        {font_file("long.bin", 1025), false},
        {dir + "/missing.bin", false},
        {dir, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        BenchOptions o;
        std::string error;
        EXPECT_EQ(parse_bench_words({"--rom-font", c.path}, &o, &error), c.taken) << error;
        if (!c.taken) {
            EXPECT_NE(error.find("1024 bytes"), std::string::npos) << error;
        }
    }
    BenchOptions o = setup_bench({"--rom-font", whole});
    EXPECT_EQ(o.rom_font_path, whole);
    uint32_t font = (uint32_t)SIMROM_FONT_SEG * 16 + SIMROM_FONT_OFF;
    for (uint32_t i = 0; i < 1024; i++)
        ASSERT_EQ(simbus_mem_read(font + i), ((i * 7) ^ 0x5A) & 0xFF) << i;
    // Without it the ROM holds the converted console font again.
    setup_bench({});
    EXPECT_EQ(simbus_mem_read(font + 'A' * 8 + 3), SIMROM_FONT_8X8[(int)'A'][3]);
    for (const char* name : {"whole.bin", "short.bin", "long.bin"})
        unlink((dir + "/" + name).c_str());
    rmdir(tmpl);
}

// Keys come out sorted by page count, those of one count in the order
// given, each with the word that asked for it.
TEST(BenchOptions, ScriptedKeysInPageOrder) {
    BenchOptions o = parse_ok({"--keys", "esc@pages=40,enter@pages=1,space@pages=0x10",
                               "--keys=q@pages=7,9@pages=8,ext:59@pages=8,a@pages=1"});
    struct {
        uint8_t c0, c1;
        int count;
        uint64_t at;
        const char* word;
    } want[] = {{13, 0, 1, 1, "enter@pages=1"},     {'a', 0, 1, 1, "a@pages=1"},
                {'q', 0, 1, 7, "q@pages=7"},        {'9', 0, 1, 8, "9@pages=8"},
                {0xE0, 59, 2, 8, "ext:59@pages=8"}, {' ', 0, 1, 16, "space@pages=0x10"},
                {27, 0, 1, 40, "esc@pages=40"}};
    ASSERT_EQ(o.keys.size(), 7u);
    ASSERT_EQ(o.key_words.size(), 7u);
    EXPECT_TRUE(o.result_keys.empty());
    for (size_t i = 0; i < 7; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(o.keys[i].codes[0], want[i].c0);
        EXPECT_EQ(o.keys[i].count, want[i].count);
        if (want[i].count == 2) {
            EXPECT_EQ(o.keys[i].codes[1], want[i].c1);
        }
        EXPECT_EQ(o.keys[i].at_pages, want[i].at);
        EXPECT_EQ(o.key_words[i], want[i].word);
    }
}

TEST(BenchOptions, ResultKeysWaitForTheResultScreen) {
    BenchOptions o = parse_ok({"--keys", "esc@pages=3,enter@result,ext:0x48@result"});
    ASSERT_EQ(o.keys.size(), 1u);
    ASSERT_EQ(o.result_keys.size(), 2u);
    EXPECT_EQ(o.result_keys[0].codes[0], 13);
    EXPECT_EQ(o.result_keys[0].count, 1);
    EXPECT_EQ(o.result_keys[1].codes[0], 0xE0);
    EXPECT_EQ(o.result_keys[1].codes[1], 0x48);
    EXPECT_EQ(o.result_keys[1].count, 2);
    EXPECT_EQ(o.result_key_words, (std::vector<std::string>{"enter@result", "ext:0x48@result"}));
}

TEST(BenchOptions, HelpVersionAndResults) {
    EXPECT_TRUE(parse_ok({"-h"}).help);
    EXPECT_TRUE(parse_ok({"--version"}).version);
    EXPECT_EQ(parse_ok({"--results", "out/run.JSON"}).results_path, "out/run.JSON");
    EXPECT_EQ(parse_ok({"--results=r.json"}).results_path, "r.json");
    // Options of DOS runs with --dos, in either order.
    BenchOptions d = parse_ok({"--max-seconds", "5", "--dos", "--exact-cycles"});
    EXPECT_TRUE(d.dos);
    EXPECT_EQ(d.dos_max_seconds, 5.0);
    EXPECT_TRUE(d.dos_exact_cycles);
}

TEST(BenchOptions, ProgramWordsPassUnchangedAndInOrder) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> program;
    } cases[] = {
        {{"/B268", "/R:1"}, {"/B268", "/R:1"}},
        {{"--", "/B268", "--card", "--", "x"}, {"/B268", "--card", "--", "x"}},
        {{"5", "--card", "banks=1", "/?", "--", "-3"}, {"5", "/?", "-3"}},
        {{"--no-card", "--", "--help"}, {"--help"}},
        {{"--"}, {}},
        {{"*hello*", "--keys", "esc@pages=1", "", "/r:2"}, {"*hello*", "", "/r:2"}},
    };
    for (const auto& c : cases) {
        BenchOptions o = parse_ok(c.words);
        EXPECT_EQ(o.program_args, c.program);
    }
    EXPECT_FALSE(parse_ok({"--", "--help"}).help);
    EXPECT_TRUE(parse_ok({"--", "--no-card"}).card.present);
}

struct BadWord {
    std::vector<std::string> words;
    const char* named;  // the word, or the part of it that is wrong
};

const BadWord BAD_WORDS[] = {
    {{"--bogus"}, "--bogus"},
    {{"--help=1"}, "--help=1"},
    {{"--no-card=yes"}, "--no-card=yes"},
    {{"--card"}, "--card"},
    {{"--fault"}, "--fault"},
    {{"--keys"}, "--keys"},
    {{"--card", "banks"}, "banks"},
    {{"--card", "speed=1"}, "speed=1"},
    {{"--card", "base=0xFFF9"}, "base=0xFFF9"},
    {{"--card", "base=-1"}, "base=-1"},
    {{"--card", "base=0x"}, "base=0x"},
    {{"--card", "base= 5"}, "base= 5"},
    {{"--card", "base=0x0x268"}, "base=0x0x268"},
    {{"--card", "base=\t616"}, "base=\t616"},
    {{"--max-instructions", "\t-1"}, "--max-instructions"},
    {{"--card", "banks=0x100"}, "banks=0x100"},
    {{"--card", "hw=256"}, "hw=256"},
    {{"--card", "build=zz"}, "build=zz"},
    {{"--card", "build=8x"}, "build=8x"},
    {{"--card", "build="}, "build="},
    {{"--card", "frame=C000"}, "frame=C000"},
    {{"--card", "dip=0x10"}, "dip=0x10"},
    {{"--card", "dip-high=4"}, "dip-high=4"},
    // An empty piece of a list is named by the whole word.
    {{"--card", "banks=1,,hw=2"}, "'banks=1,,hw=2': expected KEY=VALUE[,KEY=VALUE...] without"},
    {{"--card", "banks=0x0F,"}, "'banks=0x0F,': expected KEY=VALUE[,KEY=VALUE...] without"},
    {{"--card", ",banks=1"}, "',banks=1'"},
    {{"--keys", "esc@pages=3,,"}, "'esc@pages=3,,': expected KEY@WHEN[,KEY@WHEN...] without"},
    {{"--keys", ","}, "',': expected KEY@WHEN"},
    // A setting given twice would silently take the last.
    {{"--card", "banks=1", "--card", "banks=3"},
     "'banks=3': expected each card setting once: banks is given already (banks=1)"},
    {{"--card", "base=0x208,banks=1,base=0x218"}, "'base=0x218': expected each card setting once"},
    {{"--ram", "D000", "--ram", "E000"}, "'E000': expected one --ram: --ram D000 is given already"},
    {{"--dos", "--dos"}, "'--dos': expected one --dos: --dos is given already"},
    {{"--dos=a.COM", "--dos=b.COM"}, "'--dos=b.COM': expected one --dos: --dos=a.COM is given"},
    {{"--fault", "8:float"}, "8:float"},
    {{"--fault", "x:float"}, "x:float"},
    {{"--fault", "1"}, "'1'"},
    {{"--fault", "1:melt"}, "1:melt"},
    {{"--fault", "1:float:1"}, "1:float:1"},
    {{"--fault", "1:stuck-high"}, "1:stuck-high"},
    {{"--fault", "1:stuck-high:0"}, "1:stuck-high:0"},
    {{"--fault", "1:stuck-low:0x100"}, "1:stuck-low:0x100"},
    {{"--fault", "1:addr:19"}, "1:addr:19"},
    {{"--fault", "1:addr"}, "1:addr"},
    {{"--fault", "1:flip:0x80000:1"}, "1:flip:0x80000:1"},
    {{"--fault", "1:flip:0x10:0"}, "1:flip:0x10:0"},
    {{"--fault", "1:flip:0x10"}, "1:flip:0x10"},
    {{"--fault", "1:float", "--fault", "1:dead"}, "1:dead"},
    {{"--fault", "3:addr:2", "--fault", "3:addr:2"}, "3:addr:2"},
    {{"--fault", "1:float@pages=0"}, "1:float@pages=0"},
    {{"--fault", "1:float@pages=x"}, "1:float@pages=x"},
    {{"--fault", "1:float@pages=0x100000000"}, "1:float@pages=0x100000000"},
    {{"--fault", "1:float@pages=5@pages=6"}, "1:float@pages=5@pages=6"},
    {{"--fault", "1:cell:0x10:8:1"}, "1:cell:0x10:8:1"},
    {{"--fault", "1:cell:0x10:1:2"}, "1:cell:0x10:1:2"},
    {{"--fault", "1:cell:0x80000:1:1"}, "1:cell:0x80000:1:1"},
    {{"--fault", "1:cell:0x10:1"}, "1:cell:0x10:1"},
    {{"--fault", "1:transition:0x10:1:sideways"}, "1:transition:0x10:1:sideways"},
    {{"--fault", "1:transition:0x10:1:up:1"}, "1:transition:0x10:1:up:1"},
    {{"--fault", "1:couple:0x10:0x10:1"}, "1:couple:0x10:0x10:1"},
    {{"--fault", "1:couple:0x10:0x20:0"}, "1:couple:0x10:0x20:0"},
    {{"--fault", "1:couple:0x10:0x80000:1"}, "1:couple:0x10:0x80000:1"},
    {{"--fault", "1:retention:0x10"}, "1:retention:0x10"},
    {{"--fault", "1:retention:0x10:4294967296"}, "1:retention:0x10:4294967296"},
    {{"--fault", "1:addr-high:19"}, "1:addr-high:19"},
    {{"--fault", "1:cf-invert:0x10:3:0x10:3:up"},
     "'1:cf-invert:0x10:3:0x10:3:up': expected cf-invert"},
    {{"--fault", "1:cf-invert:0x10:3:0x20:8:up"}, "1:cf-invert:0x10:3:0x20:8:up"},
    {{"--fault", "1:cf-invert:0x10:3:0x20:1"}, "1:cf-invert:0x10:3:0x20:1"},
    {{"--fault", "1:cf-idem:0x10:3:0x20:1:up"}, "1:cf-idem:0x10:3:0x20:1:up"},
    {{"--fault", "1:cf-idem:0x10:3:0x20:1:up:2"}, "1:cf-idem:0x10:3:0x20:1:up:2"},
    {{"--fault", "1:cf-state:0x10:3:0x20:1:up:1"}, "1:cf-state:0x10:3:0x20:1:up:1"},
    {{"--fault", "1:write-disturb:0x10:3"}, "1:write-disturb:0x10:3"},
    {{"--fault", "1:read-destructive:0x10:3:2"}, "1:read-destructive:0x10:3:2"},
    {{"--fault", "1:cf-transition:0x10:3:0x20:1:1"}, "1:cf-transition:0x10:3:0x20:1:1"},
    {{"--fault", "1:cf-transition:0x10:3:0x20:1:up:1"}, "1:cf-transition:0x10:3:0x20:1:up:1"},
    {{"--fault", "1:cf-read-destructive:0x10:3:0x10:3:0:1"},
     "'1:cf-read-destructive:0x10:3:0x10:3:0:1': expected cf-read-destructive"},
    {{"--fault", "1:cf-disturb:0x10:3:0x20:1:r:1"}, "1:cf-disturb:0x10:3:0x20:1:r:1"},
    {{"--fault", "1:cf-disturb:0x10:3:0x20:1:x:1:0"}, "1:cf-disturb:0x10:3:0x20:1:x:1:0"},
    {{"--fault", "1:cf-disturb:0x10:3:0x20:1:w:1:0:0"}, "1:cf-disturb:0x10:3:0x20:1:w:1:0:0"},
    {{"--fault", "1:stuck-open:0x80000"}, "1:stuck-open:0x80000"},
    {{"--fault", "1:stuck-open"}, "1:stuck-open"},
    {{"--fault", "1:leak:0x10:3:100"}, "1:leak:0x10:3:100"},
    {{"--fault", "1:leak:0x10:3:4294967296:0"}, "1:leak:0x10:3:4294967296:0"},
    {{"--fault", "1:addr-high"}, "1:addr-high"},
    {{"--fault", "1:addr-high:3:high"}, "1:addr-high:3:high"},
    {{"--fault", "1:addr-bridge:3:3:and"}, "'1:addr-bridge:3:3:and': expected addr-bridge:I:J"},
    {{"--fault", "1:addr-bridge:3:19:or"}, "1:addr-bridge:3:19:or"},
    {{"--fault", "1:addr-bridge:3:4"}, "1:addr-bridge:3:4"},
    {{"--fault", "1:addr-bridge:3:4:xor"}, "1:addr-bridge:3:4:xor"},
    {{"--fault", "1:float@pages=5-4"}, "'1:float@pages=5-4': expected a window N-M"},
    {{"--fault", "1:float@pages=0-4"}, "1:float@pages=0-4"},
    {{"--fault", "1:float@pages=4-"}, "1:float@pages=4-"},
    {{"--fault", "1:float@pages=-4"}, "1:float@pages=-4"},
    {{"--fault", "1:float@pages=4-0x100000000"}, "1:float@pages=4-0x100000000"},
    {{"--fault", "1:float@pages=1-2-3"}, "1:float@pages=1-2-3"},
    {{"--fault", "1:float@pages=1- 2"}, "1:float@pages=1- 2"},
    {{"--card-fault"}, "--card-fault"},
    {{"--card-fault", "page-bit:8:high"}, "page-bit:8:high"},
    {{"--card-fault", "page-bit:1:up"}, "page-bit:1:up"},
    {{"--card-fault", "page-bit:1"}, "page-bit:1"},
    {{"--card-fault", "page-bridge:3:3:and"}, "page-bridge:3:3:and"},
    {{"--card-fault", "page-bridge:3:4"}, "page-bridge:3:4"},
    {{"--card-fault", "ce-active:8"}, "ce-active:8"},
    {{"--card-fault", "ce-active:1:high"}, "ce-active:1:high"},
    {{"--card-fault", "ce-short:2:2"}, "ce-short:2:2"},
    {{"--card-fault", "ce-short:-1:2"}, "ce-short:-1:2"},
    {{"--card-fault", "data-bit: 1:low"}, "data-bit: 1:low"},
    {{"--card-fault", "data-bridge:0:8:or"}, "data-bridge:0:8:or"},
    {{"--card-fault", "mask-bit:x"}, "mask-bit:x"},
    {{"--card-fault", "addr:14:high"}, "'addr:14:high': expected addr:N:high|low"},
    {{"--card-fault", "addr:3"}, "addr:3"},
    {{"--card-fault", "addr:3:up"}, "addr:3:up"},
    {{"--card-fault", "addr-bridge:2:2:or"}, "addr-bridge:2:2:or"},
    {{"--card-fault", "addr-bridge:0:14:and"}, "addr-bridge:0:14:and"},
    {{"--card-fault", "reg-bit:dip:4:high"}, "'reg-bit:dip:4:high': expected reg-bit:REG"},
    {{"--card-fault", "reg-bit:dip-high:2:low"}, "reg-bit:dip-high:2:low"},
    {{"--card-fault", "reg-bit:build:8:low"}, "reg-bit:build:8:low"},
    {{"--card-fault", "reg-bit:sig:0:low"}, "reg-bit:sig:0:low"},
    {{"--card-fault", "reg-bit:build:1"}, "reg-bit:build:1"},
    {{"--card-fault", "reg-bit:2:1:high"}, "reg-bit:2:1:high"},
    {{"--card-fault", "ce-active:1@pages=3-2"}, "ce-active:1@pages=3-2"},
    {{"--card-fault", "melt"}, "melt"},
    {{"--card-fault", ""}, "''"},
    {{"--card-fault", "ce-active:1@pages=0"}, "ce-active:1@pages=0"},
    {{"--card-fault", "ce-active:1@pages="}, "ce-active:1@pages="},
    {{"--card-fault", "ce-active:0", "--card-fault", "ce-active:1", "--card-fault", "ce-active:2",
      "--card-fault", "ce-active:3", "--card-fault", "ce-active:4", "--card-fault", "ce-active:5",
      "--card-fault", "ce-active:6", "--card-fault", "ce-active:7", "--card-fault", "mask-bit:0"},
     "mask-bit:0"},
    // A board fault that could never act on the card's banks.
    {{"--card-fault", "ce-active:7"},
     "'ce-active:7': expected a fitted bank: bank 7 is not in the card's banks mask (0x0F)"},
    {{"--card", "banks=0x81", "--card-fault", "ce-active:6@pages=10"}, "'ce-active:6@pages=10'"},
    {{"--card-fault", "mask-bit:5"},
     "'mask-bit:5': expected a fitted bank: bank 5 reads as absent"},
    {{"--card-fault", "ce-short:5:6"}, "'ce-short:5:6': expected a fitted bank among the two"},
    {{"--card-fault", "ce-active:1", "--card-fault", "ce-active:1"},
     "'ce-active:1': expected each board fault once"},
    {{"--ram"}, "--ram"},
    {{"--ram", "C000"}, "C000"},
    {{"--ram", "0x0xD000"}, "0x0xD000"},
    {{"--ram", "D000"}, "D000"},
    {{"--ram", "e000", "--card", "frame=E000"}, "e000"},
    {{"--ram", "53249"}, "'53249': expected a RAM segment D000 or E000"},
    {{"--ram", "0"}, "'0'"},
    {{"--card", "frame=57345"}, "frame=57345"},
    {{"--keys", "esc"}, "esc"},
    {{"--keys", "esc@pages="}, "esc@pages="},
    // As with faults and screenshots, a page count starts at 1.
    {{"--keys", "esc@pages=0"}, "'esc@pages=0': expected a page count N of 1 to 4294967295"},
    {{"--keys", "enter@result,esc@pages=0x0"}, "'esc@pages=0x0'"},
    {{"--keys", "esc@pages=-1"}, "esc@pages=-1"},
    {{"--keys", "f1@pages=3"}, "f1@pages=3"},
    {{"--keys", "ext:256@pages=1"}, "ext:256@pages=1"},
    {{"--keys", "esc@pages=99999999999999999999"}, "esc@pages=99999999999999999999"},
    {{"--keys", "esc@result=1"}, "esc@result=1"},
    {{"--keys", "esc@end"}, "esc@end"},
    // A word with one dash before "--" is a typo or a program word.
    {{"-headless"}, "put program words after '--'"},
    {{"-3"}, "'-3'"},
    {{"-"}, "'-'"},
    {{"/R:1", "-x", "--", "-y"}, "'-x'"},
    {{"--version=2"}, "--version=2"},
    {{"--results"}, "--results"},
    {{"--results", "out.txt"}, "out.txt"},
    {{"--results", ".json"}, ".json"},
    // Words that are well formed alone but not together.
    {{"--fault", "5:float"}, "'5:float': expected an installed bank"},
    {{"--card", "banks=0x0B", "--fault", "2:dead"}, "'2:dead'"},
    {{"--fault", "1:dead", "--card", "banks=1"}, "'1:dead'"},
    {{"--no-card", "--fault", "0:float"}, "'0:float'"},
    // --no-card would drop every card setting and board fault unseen.
    {{"--no-card", "--card", "banks=1"}, "'banks=1': expected a card (--no-card is given too)"},
    {{"--card", "base=0x218,banks=3", "--no-card"}, "'base=0x218,banks=3': expected a card"},
    {{"--no-card", "--card-fault", "ce-active:1"}, "'ce-active:1': expected a card"},
    {{"--card-fault=mask-bit:2", "--no-card", "--card", "hw=1"}, "'mask-bit:2'"},
    // One results file, as every output is named once.
    {{"--results", "a.json", "--results", "b.json"},
     "'b.json': expected one results file (--results a.json is given too)"},
    {{"--results=a.json", "--results=a.json"}, "'a.json': expected one results file"},
    {{"--screenshot", "a.png", "--screenshot", "none"}, "--screenshot a.png"},
    {{"--screenshot", "none", "--screenshot", "b.png@pages=3"}, "'--screenshot none'"},
    {{"--screenshot", "a.png", "--screenshot", "a.png@pages=9"},
     "'a.png': expected each output file named once"},
    {{"--max-instructions", "10"}, "'--max-instructions': expected --dos"},
    {{"--error-map", "map.txt"}, "'map.txt': expected an error map FILE.png"},
    {{"--error-map", "a.png", "--error-map", "b.png"}, "'b.png': expected one error map"},
    {{"--error-map", "a.png", "--screenshot", "a.png"},
     "'a.png': expected each output file named once"},
    {{"--dos", "--uncounted-frame-reads", "--error-map", "m.png"}, "'--uncounted-frame-reads'"},
    {{"--exact-cycles"}, "'--exact-cycles'"},
    {{"--uncounted-frame-reads"}, "'--uncounted-frame-reads'"},
    {{"--count-instructions", "--", "--dos"}, "'--count-instructions'"},
};

// A chip enable or mask bit of a fitted bank acts, and so does one shorted
// to a fitted bank's: the empty position then selects the fitted chip.
TEST(BenchOptions, BoardFaultsOfFittedBanksAreTaken) {
    for (const char* word : {"ce-active:3", "mask-bit:0", "ce-short:3:6", "ce-short:7:0",
                             "reg-bit:hw:0:high", "page-bit:7:high"}) {
        SCOPED_TRACE(word);
        BenchOptions o = parse_ok({"--card-fault", word});
        EXPECT_EQ(o.card_fault_words.size(), 1u);
    }
}

TEST(BenchOptions, MalformedWordsAreRefusedByName) {
    for (const BadWord& b : BAD_WORDS) {
        SCOPED_TRACE(b.words.back());
        BenchOptions o;
        std::string error;
        EXPECT_FALSE(parse_bench_words(b.words, &o, &error));
        EXPECT_NE(error.find(b.named), std::string::npos) << "message: " << error;
    }
}

// A word the native build could take but a DOS command line could not is
// refused for both, so that the two builds always see the same words.
TEST(BenchOptions, ProgramWordsMustFitADosCommandLine) {
    const std::string x63 = std::string(125, 'x');  // with its blank, 126: the whole tail
    std::vector<std::string> one_char_words(63, "7");
    std::vector<std::string> one_too_many(63, "7");
    one_too_many.push_back("/?");
    const struct {
        std::vector<std::string> program;
        const char* refused;  // the word the message names, nullptr when taken
    } cases[] = {
        {{"/R:1 /B300"}, "'/R:1 /B300'"},
        {{"/R:1", "/B268\t5"}, "'/B268\t5'"},
        {{"/?\r/B268"}, "'/?\r/B268'"},
        {{" "}, "' '"},
        {{x63}, nullptr},
        {{x63 + "x"}, "xxxxx'"},
        {{"/R:1", std::string(119, 'y'), "5"}, "'5'"},
        {{"/R:1", std::string(118, 'y'), "5"}, nullptr},
        {one_char_words, nullptr},
        {one_too_many, "'/?'"},
        {{"", "/R:1"}, nullptr},
    };
    for (bool dos : {false, true})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message()
                         << (dos ? "--dos " : "") << c.program.size() << " words, the first "
                         << c.program[0].size() << " characters");
            std::vector<std::string> words;
            if (dos) words.push_back("--dos");
            words.push_back("--");
            words.insert(words.end(), c.program.begin(), c.program.end());
            BenchOptions o;
            std::string error;
            EXPECT_EQ(parse_bench_words(words, &o, &error), c.refused == nullptr) << error;
            if (c.refused) {
                EXPECT_NE(error.find(c.refused), std::string::npos) << error;
            }
        }
}

// A number past its limit is refused with both limits named, so that a
// user who gave too large a number sees where the range ends.
TEST(BenchOptions, RangeMessagesStateBothLimits) {
    const struct {
        std::vector<std::string> words;
        const char* range;
    } cases[] = {
        {{"--keys", "esc@pages=4294967296"}, "1 to 4294967295"},
        {{"--keys", "esc@pages=0"}, "1 to 4294967295"},
        {{"--screenshot", "a.png@pages=4294967296"}, "1 to 4294967295"},
        {{"--fault", "1:float@pages=4294967296"}, "1 to 4294967295"},
        {{"--card-fault", "ce-active:1@pages=0x100000000"}, "1 to 4294967295"},
        {{"--fault", "1:float@pages=1-4294967296"}, "1 <= N <= M <= 4294967295"},
        {{"--max-seconds", "1000001"}, "1 to 1000000"},
        {{"--max-seconds", "0"}, "1 to 1000000"},
        {{"--dos", "--max-instructions", "18446744073709551616"}, "1 to 18446744073709551615"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        BenchOptions o;
        std::string error;
        EXPECT_FALSE(parse_bench_words(c.words, &o, &error));
        EXPECT_NE(error.find(c.range), std::string::npos) << error;
    }
}

// A bench option after "--" goes to the program, which ignores it: the
// parse says so, naming the word, and the program still gets it.
TEST(BenchOptions, BenchOptionsAfterTheEndOfOptionsAreNoted) {
    const struct {
        std::vector<std::string> words;
        std::vector<std::string> noted;
    } cases[] = {
        {{"--", "/R:1", "--fault", "2:float", "--results", "r.json"}, {"--fault", "--results"}},
        {{"--", "--results=r.json", "-h"}, {"--results=r.json", "-h"}},
        {{"--", "--", "--bogus", "-x", "/R:1"}, {}},
        {{"/R:1", "--headless"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.back());
        BenchOptions o = parse_ok(c.words);
        ASSERT_EQ(o.notes.size(), c.noted.size());
        for (size_t i = 0; i < c.noted.size(); i++)
            EXPECT_EQ(o.notes[i].rfind("'" + c.noted[i] + "' after '--' is a program word", 0), 0u)
                << o.notes[i];
        if (c.words[0] == "--") {
            EXPECT_EQ(o.program_args, std::vector<std::string>(c.words.begin() + 1, c.words.end()));
        }
    }
}

// The word after --dos is its file when it names a .COM or an existing
// path of any name; any other word is a program word.
TEST(BenchOptions, AnExistingFileAfterDosIsTheProgram) {
    char tmpl[] = "/tmp/banktest-dosfile-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl, bin = dir + "/prog.bin";
    FILE* f = fopen(bin.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputs("\xC3", f);
    fclose(f);
    const struct {
        std::string word;
        bool is_file;
    } cases[] = {
        {bin, true},     {dir, true},  {dir + "/missing.COM", true}, {dir + "/missing.bin", false},
        {"/R:1", false}, {"3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        BenchOptions o = parse_ok({"--dos", c.word});
        EXPECT_EQ(o.dos_file == c.word, c.is_file);
        EXPECT_EQ(o.program_args.empty(), c.is_file);
    }
    unlink(bin.c_str());
    rmdir(tmpl);
}

TEST(BenchOptions, ARefusedParseLeavesNoStateForTheNext) {
    BenchOptions o;
    std::string error;
    EXPECT_FALSE(parse_bench_words({"--fault", "2:float", "--fault", "2:dead"}, &o, &error));
    // A fresh parse may give bank 2 a fault again.
    BenchOptions again = parse_ok({"--fault", "2:dead"});
    EXPECT_EQ(again.card.faults[2].kind, SIM_FAULT_DEAD);
}

// The card's eight ports against the machine's other devices: the VGA
// answers at all of 3C0h-3DFh.
TEST(BenchMachineCheck, CardPortsMayNotOverlapAnotherDevice) {
    const struct {
        const char* base;
        bool ok;
    } cases[] = {
        {"base=0x268", true},  {"base=0x3B8", true},  {"base=0x3B9", false},
        {"base=0x3C0", false}, {"base=0x3CE", false}, {"base=0x3D8", false},
        {"base=0x3DF", false}, {"base=0x3E0", true},  {"base=0xFFF8", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.base);
        BenchOptions o = parse_ok({"--card", c.base});
        std::string error;
        EXPECT_EQ(bench_machine_check(o, error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.base), std::string::npos) << error;
            EXPECT_NE(error.find("3C0h-3DFh"), std::string::npos) << error;
        }
    }
    // Without a card, no card ports are in the machine.
    BenchOptions none = parse_ok({"--card", "base=0x3C0"});
    none.card.present = false;
    std::string error;
    EXPECT_TRUE(bench_machine_check(none, error)) << error;
}

// A refused word is shown with its control characters written out, so
// that an escape sequence in it cannot act on the terminal.
TEST(BenchOptions, ControlCharactersAreShownEscaped) {
    const struct {
        std::string text, shown;
    } cases[] = {
        {"plain /R:1 word", "plain /R:1 word"},
        {"a\tb\r\n", "a\\tb\\r\\n"},
        {"\x1b[2J\x1b]0;title\x07", "\\e[2J\\e]0;title\\x07"},
        {std::string("x\0y", 3), "x\\x00y"},
        {"del\x7f", "del\\x7F"},
        {"back\\slash", "back\\\\slash"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(bench_printable(c.text), c.shown);
    }
}

}  // namespace
