// The card in a slot of DOSBox, on the bench's card model and bus (see
// card_slot.h): the bench's words set the card up as they do on the bench,
// every cycle the device hands over is one cycle of the simulated bus, and
// the counts at the end are the bench's own counters.
#include "tools/dosbox_card/card_slot.h"

#include <cstdio>

#include "bench/cli/number.h"
#include "bench/cli/options.h"
#include "bench/output/output_file.h"
#include "bench/output/screenshot.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "tools/dosbox_card/slot_keys.h"

namespace {

// The segments the device may be asked to claim. CardSlotLayout::windows has room for exactly
// these two, so a third entry here needs a larger array there.
const uint16_t FRAME_SEGMENTS[] = {0xD000, 0xE000};

// Copied in by card_slot_setup and consulted at every port read. As a static it starts zeroed, so
// reads stay unaltered until a setup turns it on.
CardSlotMistake slot_mistake;

void on_page_write(uint64_t page_writes) { slot_keys_page_written(page_writes); }

}  // namespace

// Each half is limited to 7, so the narrowing to a byte loses nothing and the later shift by the
// bit stays within a byte. "3:5" gives offset 3 and bit 5. On a refusal the caller's mistake is
// left untouched.
bool card_slot_parse_mistake(const std::string& text, CardSlotMistake& mistake) {
    size_t colon = text.find(':');
    uint64_t offset = 0, bit = 0;
    if (colon == std::string::npos || !bench_parse_number(text.substr(0, colon), 7, offset) ||
        !bench_parse_number(text.substr(colon + 1), 7, bit))
        return false;
    mistake = CardSlotMistake{true, (uint8_t)offset, (uint8_t)bit};
    return true;
}

bool card_slot_setup(const std::vector<std::string>& words, CardSlotTypist typist,
                     CardSlotClock clock, const CardSlotMistake& mistake, CardSlotLayout& layout,
                     std::string& error) {
    std::vector<std::string> argv_words = {"dosbox-card"};
    argv_words.insert(argv_words.end(), words.begin(), words.end());
    std::vector<char*> argv;
    // The parser takes an argument vector with a program name in front. The pointers lead into
    // argv_words, which must therefore be complete before this loop and not grow after it.
    for (std::string& w : argv_words) argv.push_back(&w[0]);
    BenchOptions options;
    // Refused words return before anything is reset. Past this point the bus, clock, card and keys
    // are global state that the other card_slot functions work on, so setup has to come first.
    if (!bench_parse_options((int)argv.size(), argv.data(), options, error)) return false;
    simbus_reset();
    simclock_reset();
    simclock.source_ns = clock;
    simcard_attach(options.card);
    simcard.on_page_write = on_page_write;
    slot_keys_start(options.keys, options.result_keys, typist);
    slot_mistake = mistake;
    // Cleared first because window_count is counted up from zero below. With --ram at D000 only
    // E000 is listed and the count is 1.
    layout = CardSlotLayout{};
    layout.card = options.card.present;
    layout.base = options.card.base;
    for (uint16_t seg : FRAME_SEGMENTS)
        if (seg != options.ram_seg) layout.windows[layout.window_count++] = seg;
    return true;
}

uint8_t card_slot_port_read(uint16_t port) {
    uint8_t value = simbus_port_read(port);
    // The bit is flipped after the bus has done its cycle, so the access counts stay the same.
    // With the card at 0x260, offset 3 and bit 5, a 0x00 read from port 0x263 comes back as 0x20.
    if (slot_mistake.on && simcard.cfg.present && port == simcard.cfg.base + slot_mistake.offset)
        value ^= (uint8_t)(1u << slot_mistake.bit);
    return value;
}

void card_slot_port_write(uint16_t port, uint8_t value) { simbus_port_write(port, value); }

uint8_t card_slot_mem_read(uint32_t addr) { return simbus_mem_read(addr); }

void card_slot_mem_write(uint32_t addr, uint8_t value) { simbus_mem_write(addr, value); }

bool card_slot_interrupt(uint8_t number, uint8_t ah, bool key_waiting) {
    return slot_keys_interrupt(number, ah, key_waiting, simbus.cycles, simcard.page_writes);
}

bool card_slot_save_picture(const std::string& path, const uint8_t* rgb, int width, int height,
                            std::string& error) {
    return bench_png_write(path, rgb, width, height, error);
}

bool card_slot_write_report(const std::string& path, bool picture_saved, std::string& error) {
    bool card = simcard.cfg.present;
    // Zero stands for no frame, and its counts are then reported as 0 without asking the bus.
    uint16_t frame = card ? simcard.cfg.frame_seg : 0;
    char text[512];
    // The names are looked up by tools/dosbox-card when it reads the report, so a renamed line
    // must change there too. Seven numbers of up to 20 digits and their names fit well inside the
    // 512 bytes.
    snprintf(
        text, sizeof text,
        "card_port_reads %llu\ncard_port_writes %llu\nframe_reads %llu\nframe_writes %llu\n"
        "page_writes %llu\nkeys_not_typed %zu\nwaits %llu\npicture %s\n",
        (unsigned long long)(card ? simbus_port_range_reads(simcard.cfg.base, SIMCARD_REGS) : 0),
        (unsigned long long)(card ? simbus_port_range_writes(simcard.cfg.base, SIMCARD_REGS) : 0),
        (unsigned long long)(frame ? simbus_seg_reads(frame) : 0),
        (unsigned long long)(frame ? simbus_seg_writes(frame) : 0),
        (unsigned long long)simcard.page_writes, slot_keys.script.size() - slot_keys.script_next,
        (unsigned long long)slot_keys.waits, picture_saved ? "saved" : "none");
    std::string body = text;
    return bench_output_write(
        path,
        [&body](FILE* file, std::string& reason) {
            if (fwrite(body.data(), 1, body.size(), file) == body.size()) return true;
            reason = "write error";
            return false;
        },
        error);
}
