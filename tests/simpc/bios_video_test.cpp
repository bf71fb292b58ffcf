// The video BIOS: what a mode set leaves in the VGA (registers, attribute
// palette, DAC colours, cleared memory), the 8x8 font pointer and glyphs in
// the ROM, and the error for a function it does not have.
#include "simpc/bios_video.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "simpc/rom.h"
#include "tests/vga_ports.h"

namespace {

struct BiosVideoTest : VgaFixture {
    void SetUp() override {
        VgaFixture::SetUp();
        simrom_attach();
        simbios_attach();
    }
    static SimRegs int10(uint16_t ax, uint16_t bx = 0) {
        SimRegs r = {};
        r.ax = ax;
        r.bx = bx;
        simbios_int10(r);
        return r;
    }
};

// The registers each mode must leave, as the VGA's own documentation lists
// them for modes 12h and 03h.
struct ModeCase {
    uint8_t mode;
    uint8_t misc;
    uint8_t seq[4];  // indexes 1-4
    uint8_t gc[9];
    uint8_t attr_10_14[5];
};

const ModeCase MODE_CASES[] = {
    {0x12,
     0xE3,
     {0x01, 0x0F, 0x00, 0x06},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x0F, 0xFF},
     {0x01, 0x00, 0x0F, 0x00, 0x00}},
    {0x03,
     0x67,
     {0x00, 0x03, 0x00, 0x02},
     {0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x0E, 0x00, 0xFF},
     {0x0C, 0x00, 0x0F, 0x08, 0x00}},
};

// Both modes: the 16 palette registers and the colours they show.
const uint8_t DEFAULT_PALETTE[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                     0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};
const DacColour DEFAULT_COLOURS[16] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
    {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
    {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

class BiosModeTest : public BiosVideoTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(BiosModeTest, ModeSetProgramsTheAdapter) {
    const ModeCase& c = GetParam();
    // Leave the adapter in a state that the mode set must undo.
    seq_out(SEQ_MAP_MASK, 0x01);
    gc_out(GC_MODE, 0x03);
    gc_out(GC_BIT_MASK, 0x00);
    for (uint8_t i = 0; i < 16; i++) attr_out(i, 0x3F);
    dac_out(1, 9, 9, 9);
    simbus_port_read(0x3DA);
    simbus_port_write(0x3C0, 0x00);  // palette to the CPU, flip-flop at data
    int10(c.mode);
    EXPECT_EQ(simbios.mode, c.mode);
    EXPECT_EQ(simbios.mode_sets, 1u);
    EXPECT_EQ(simbus_port_read(0x3C0) & ATTR_ADDRESS_PAS, ATTR_ADDRESS_PAS);  // picture on
    EXPECT_EQ(simbus_port_read(0x3CC), c.misc);
    for (uint8_t i = 1; i <= 4; i++) EXPECT_EQ(seq_in(i), c.seq[i - 1]) << "seq " << int(i);
    for (uint8_t i = 0; i < 9; i++) EXPECT_EQ(gc_in(i), c.gc[i]) << "gc " << int(i);
    for (uint8_t i = 0; i < 5; i++)
        EXPECT_EQ(attr_in((uint8_t)(0x10 + i)), c.attr_10_14[i]) << "attr " << 0x10 + i;
    for (uint8_t i = 0; i < 16; i++) {
        EXPECT_EQ(attr_in(i), DEFAULT_PALETTE[i]) << "palette " << int(i);
        EXPECT_EQ(dac_in(DEFAULT_PALETTE[i]), DEFAULT_COLOURS[i]) << "colour " << int(i);
    }
}

std::string mode_case_name(const ::testing::TestParamInfo<ModeCase>& info) {
    char name[16];
    snprintf(name, sizeof name, "mode_%02Xh", info.param.mode);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Modes, BiosModeTest, ::testing::ValuesIn(MODE_CASES), mode_case_name);

TEST_F(BiosVideoTest, EgaColoursFillTheFirst64DacEntries) {
    // Index bits 0-2 are blue, green, red at 2Ah; bits 3-5 add 15h of each.
    int10(0x12);
    for (int i = 0; i < 64; i++) {
        DacColour c = dac_in((uint8_t)i);
        EXPECT_EQ(c.r, ((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21) << i;
        EXPECT_EQ(c.g, ((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21) << i;
        EXPECT_EQ(c.b, (i & 1) * 42 + ((i >> 3) & 1) * 21) << i;
    }
}

TEST_F(BiosVideoTest, GraphicsModeSetClearsEveryPlane) {
    memset(simvga.planes, 0xA5, sizeof simvga.planes);
    int10(0x12);
    for (int p = 0; p < 4; p++)
        for (int off = 0; off < SIMVGA_PLANE_SIZE; off++)
            ASSERT_EQ(simvga_plane_byte(p, off), 0) << "plane " << p << " offset " << off;
}

TEST_F(BiosVideoTest, TextModeSetFillsTheScreenWithGreyBlanks) {
    int10(0x12);
    int10(0x03);
    // Through the CPU window at B8000h: character, attribute, character...
    EXPECT_EQ(simbus_mem_read(0xB8000), 0x20);
    EXPECT_EQ(simbus_mem_read(0xB8001), 0x07);
    EXPECT_EQ(simbus_mem_read(0xB8000 + 2 * 80 * 25 - 2), 0x20);
    EXPECT_EQ(simbus_mem_read(0xB8000 + 2 * 80 * 25 - 1), 0x07);
}

TEST_F(BiosVideoTest, ModeNumberBit7KeepsVideoMemory) {
    int10(0x12);
    simvga_set_plane_byte(3, 0x1234, 0x5A);
    int10(0x92);
    EXPECT_EQ(simbios.mode, 0x12);
    EXPECT_EQ(simvga_plane_byte(3, 0x1234), 0x5A);
}

TEST_F(BiosVideoTest, ModeSetMakesNoBusCycles) {
    uint64_t before = simbus.cycles;
    int10(0x12);
    EXPECT_EQ(simbus.cycles, before);
}

TEST_F(BiosVideoTest, UnknownFunctionsAndModesAreErrorsThatNameThem) {
    struct Case {
        uint16_t ax, bx;
        const char* named;
    } cases[] = {
        {0x0E41, 0x0000, "AX=0E41h"},
        {0x1130, 0x0600, "BX=0600h"},
        {0x0013, 0x0000, "mode 13h"},
    };
    for (const Case& c : cases) {
        try {
            int10(c.ax, c.bx);
            ADD_FAILURE() << "no error for AX=" << std::hex << c.ax;
        } catch (const SimError& e) {
            EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
        }
    }
}

// The console font parsed here on its own: glyph bytes and the first glyph
// each code point maps to.
struct PsfFont {
    std::vector<uint8_t> data;
    int glyphs = 0;
    std::vector<int> glyph_of = std::vector<int>(0x10000, -1);

    bool load(const char* path) {
        gzFile f = gzopen(path, "rb");
        if (!f) return false;
        uint8_t buf[1024];
        int n;
        while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
        gzclose(f);
        if (data.size() < 4 || data[0] != 0x36 || data[1] != 0x04 || data[3] != 8) return false;
        glyphs = (data[2] & 1) ? 512 : 256;
        size_t pos = 4 + (size_t)glyphs * 8;
        for (int g = 0; g < glyphs; g++) {
            bool sequence = false;
            while (pos + 1 < data.size()) {
                uint16_t cp = (uint16_t)(data[pos] | data[pos + 1] << 8);
                pos += 2;
                if (cp == 0xFFFF) break;
                if (cp == 0xFFFE) sequence = true;
                if (!sequence && glyph_of[cp] < 0) glyph_of[cp] = g;
            }
        }
        return true;
    }
    const uint8_t* glyph(uint16_t code_point) const {
        int g = glyph_of[code_point];
        return g < 0 ? nullptr : &data[4 + (size_t)g * 8];
    }
};

TEST_F(BiosVideoTest, FontPointerLeadsToTheConsoleFontGlyphsInRom) {
    PsfFont font;
    ASSERT_TRUE(font.load(BANKTEST_CONSOLE_FONT));
    SimRegs r = int10(0x1130, 0x0300);
    uint32_t table = ((uint32_t)r.es << 4) + r.bp;
    EXPECT_GE(table, 0xF0000u);
    struct {
        uint8_t code;
        uint16_t code_point;
    } cases[] = {
        {'A', 'A'},     {'0', '0'},     {'~', '~'},     {0x01, 0x263A},
        {0x03, 0x2665}, {0x10, 0x25B6}, {0x11, 0x25C0}, {0x7F, 0x2302},
    };
    for (auto c : cases) {
        const uint8_t* expected = font.glyph(c.code_point);
        ASSERT_NE(expected, nullptr) << std::hex << c.code_point;
        for (int row = 0; row < 8; row++)
            EXPECT_EQ(simbus_mem_read(table + 8u * c.code + row), expected[row])
                << "code " << std::hex << int(c.code) << " row " << row;
    }
    for (int row = 0; row < 8; row++) EXPECT_EQ(simbus_mem_read(table + row), 0) << row;
    // Distinct glyphs for the letters: a table of one glyph repeated fails.
    EXPECT_NE(memcmp(font.glyph('A'), font.glyph('B'), 8), 0);
}

TEST_F(BiosVideoTest, RomIgnoresWritesAndReadsFFhBeyondTheFont) {
    SimRegs r = int10(0x1130, 0x0300);
    uint32_t table = ((uint32_t)r.es << 4) + r.bp;
    uint8_t before = simbus_mem_read(table + 8 * 'A');
    simbus_mem_write(table + 8 * 'A', (uint8_t)~before);
    EXPECT_EQ(simbus_mem_read(table + 8 * 'A'), before);
    EXPECT_EQ(simbus_mem_read(table + 8 * 128), 0xFF);
    EXPECT_EQ(simbus_mem_read(0xF0000), 0xFF);
}

}  // namespace
