// The KX77 MEMORIX card in an ISA slot of DOSBox, built into DOSBox
// (tools/dosbox_card/build-dosbox copies it into src/hardware/). The card's
// eight ports and the upper-memory windows of card_slot.h go to the bench's
// card model through card_slot.cpp; every software interrupt is shown to it
// so that it can type keys on DOSBox's keyboard and tell the program's wait
// for a key, where the picture is saved from DOSBox's own VGA memory and
// palette. The [kx77card] section of the configuration names the files;
// without `words` DOSBox has no card.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// DOSBox's headers take its types from dosbox.h and mem.h, included first.
// clang-format off
#include "dosbox.h"
#include "mem.h"
#include "bios.h"
#include "cpu.h"
#include "inout.h"
#include "keyboard.h"
#include "paging.h"
#include "pic.h"
#include "regs.h"
#include "render.h"
#include "setup.h"
#include "vga.h"
#include "../ints/int10.h"
// clang-format on

#include "tools/dosbox_card/card_slot.h"

// DOSBox's fast-forward switch (its Alt+F12): the configuration gives a
// fixed number of cycles a millisecond, so that the machine's time follows
// the instructions it runs (a key typed reaches the program after the
// same instructions every time), and with it DOSBox runs them as fast as
// the host can instead of in real time.
extern bool ticksLocked;

namespace {

const Bitu WINDOW_PAGES = 4;  // 16 KB of 4 KB pages

IO_ReadHandleObject port_reads;
IO_WriteHandleObject port_writes;
std::string report_path, picture_path;
bool picture_saved;

Bitu read_port(Bitu port, Bitu /*iolen*/) { return card_slot_port_read((uint16_t)port); }

void write_port(Bitu port, Bitu value, Bitu /*iolen*/) {
    card_slot_port_write((uint16_t)port, (uint8_t)value);
}

// A window of 16 KB in upper memory, each byte cycle one cycle of the
// bench's bus; wider accesses are byte cycles from the lowest address up
// (PageHandler's own readw and readd).
class SlotWindow : public PageHandler {
   public:
    SlotWindow() { flags = PFLAG_NOCODE; }
    Bitu readb(PhysPt addr) { return card_slot_mem_read((uint32_t)addr); }
    void writeb(PhysPt addr, Bitu value) { card_slot_mem_write((uint32_t)addr, (uint8_t)value); }
};

SlotWindow windows;

void type_scan_codes(const uint8_t* codes, int count) {
    for (int i = 0; i < count; i++) KEYBOARD_AddScanCode(codes[i]);
}

// The emulated time: whole milliseconds (PIC ticks) and the cycles of the
// one under way, at the configuration's fixed cycles a millisecond.
uint64_t emulated_ns() {
    return (uint64_t)PIC_Ticks * 1000000 +
           (uint64_t)PIC_TickIndexND() * 1000000 / (uint64_t)CPU_CycleMax;
}

bool key_in_buffer() {
    return mem_readw(BIOS_KEYBOARD_BUFFER_HEAD) != mem_readw(BIOS_KEYBOARD_BUFFER_TAIL);
}

void fail(const std::string& message) {
    fprintf(stderr, "dosbox-card: %s\n", message.c_str());
    fflush(stderr);
    exit(1);
}

// The picture DOSBox shows of its VGA in the 16-colour planar mode: the
// pixels its VGA keeps for drawing (one byte each, from the planes), from
// the display start, through the palette its renderer was given (the
// attribute controller's mapping onto the DAC, each level widened to 8
// bits); black while the display is blanked.
bool draw_picture(std::vector<uint8_t>& rgb, int& width, int& height, std::string& error) {
    if (vga.mode != M_EGA) {
        error = "the VGA is not in a 16-colour planar mode";
        return false;
    }
    width = (int)vga.draw.width;
    height = (int)vga.draw.height;
    rgb.assign((size_t)width * height * 3, 0);
    if (vga.attr.disabled) return true;
    Bitu address = (vga.config.real_start + vga.draw.bytes_skip) * 8 + vga.draw.panning;
    Bitu line_repeats = vga.draw.address_line_total ? vga.draw.address_line_total : 1;
    uint8_t* out = rgb.data();
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            uint8_t pixel = vga.fastmem[(address + x) & vga.draw.linear_mask];
            *out++ = render.pal.rgb[pixel].red;
            *out++ = render.pal.rgb[pixel].green;
            *out++ = render.pal.rgb[pixel].blue;
        }
        if ((Bitu)(y + 1) % line_repeats == 0) address += vga.draw.address_add;
    }
    return true;
}

void save_picture() {
    if (picture_path.empty() || picture_saved) return;
    std::vector<uint8_t> rgb;
    int width = 0, height = 0;
    std::string error;
    if (!draw_picture(rgb, width, height, error) ||
        !card_slot_save_picture(picture_path, rgb.data(), width, height, error))
        fail("the picture at the key wait is not saved: " + error);
    picture_saved = true;
}

void on_software_interrupt(Bitu number) {
    if (card_slot_interrupt((uint8_t)number, reg_ah, key_in_buffer())) save_picture();
}

std::vector<std::string> read_words(const std::string& path) {
    std::vector<std::string> words;
    FILE* file = fopen(path.c_str(), "r");
    if (!file) fail("cannot read the card's words from " + path);
    std::string word;
    for (int c; (c = fgetc(file)) != EOF;) {
        if (c != '\n') {
            word += (char)c;
            continue;
        }
        words.push_back(word);
        word.clear();
    }
    fclose(file);
    if (!word.empty()) words.push_back(word);
    return words;
}

// The 8x8 glyphs of codes 00h-7Fh that the video BIOS hands out (int 10h
// AX=1130h BH=03h), for a bench that is to draw with the same ROM.
void save_rom_font(const std::string& path) {
    enum { GLYPHS = 128, ROWS = 8 };
    PhysPt font = Real2Phys(int10.rom.font_8_first);
    std::string glyphs;
    for (int i = 0; i < GLYPHS * ROWS; i++) glyphs += (char)mem_readb(font + i);
    FILE* file = fopen(path.c_str(), "wb");
    bool ok = file && fwrite(glyphs.data(), 1, glyphs.size(), file) == glyphs.size();
    if (file && fclose(file) != 0) ok = false;
    if (!ok) fail("cannot write the ROM's font to " + path);
}

void shut_down(Section* /*section*/) {
    CPU_SoftwareInterruptHook = nullptr;
    std::string error;
    if (!report_path.empty() && !card_slot_write_report(report_path, picture_saved, error))
        fprintf(stderr, "dosbox-card: the card's bus cycles are not written: %s\n", error.c_str());
}

}  // namespace

void KX77CARD_Init(Section* section) {
    Section_prop* props = static_cast<Section_prop*>(section);
    std::string font_path = props->Get_string("rom_font");
    if (!font_path.empty()) save_rom_font(font_path);
    std::string words_path = props->Get_string("words");
    if (words_path.empty()) return;
    report_path = props->Get_string("report");
    picture_path = props->Get_string("screenshot");
    CardSlotMistake mistake = {false, 0, 0};
    std::string mistake_text = props->Get_string("wrong_read");
    if (!mistake_text.empty() && !card_slot_parse_mistake(mistake_text, mistake))
        fail("wrong_read=" + mistake_text + ": expected OFFSET:BIT, each 0-7");
    CardSlotLayout layout;
    std::string error;
    if (!card_slot_setup(read_words(words_path), type_scan_codes, emulated_ns, mistake, layout,
                         error))
        fail(error);
    if (layout.card) {
        port_reads.Install(layout.base, read_port, IO_MB, 8);
        port_writes.Install(layout.base, write_port, IO_MB, 8);
    }
    for (int i = 0; i < layout.window_count; i++)
        MEM_SetPageHandler(layout.windows[i] >> 8, WINDOW_PAGES, &windows);
    PAGING_ClearTLB();
    CPU_SoftwareInterruptHook = on_software_interrupt;
    ticksLocked = true;
    section->AddDestroyFunction(&shut_down);
}
