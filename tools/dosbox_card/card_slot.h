// The card in a slot of DOSBox: what DOSBox's device (kx77_card_slot.cpp,
// built into DOSBox) asks of the bench's own card model. The device hands
// over the cycles of the card's ports and of the upper-memory windows it
// takes, the software interrupts the program makes and its key polls; this
// side answers them from the simulated card and bus, says when to type
// which scan codes, and writes the card's bus cycles at the end. Only the
// standard library here: the header is compiled inside DOSBox's tree.
#ifndef TOOLS_DOSBOX_CARD_CARD_SLOT_H
#define TOOLS_DOSBOX_CARD_CARD_SLOT_H

#include <cstdint>
#include <string>
#include <vector>

// What the device must claim in DOSBox. DOSBox backs every upper-memory
// page with RAM, also with EMS and UMBs off, where a PC with an empty slot
// reads an open bus: so each candidate frame segment that holds neither
// the card's frame nor the foreign RAM of --ram goes to the bench's bus
// too, which answers 0xFF there as an empty ISA bus does. The segment of
// --ram stays DOSBox's own RAM.
struct CardSlotLayout {
    bool card;            // a card sits in the slot (not --no-card)
    uint16_t base;        // its eight ports from here
    uint16_t windows[2];  // segments whose 16 KB the device hands over
    int window_count;
};

// Types scan codes on DOSBox's keyboard, in order.
typedef void (*CardSlotTypist)(const uint8_t* codes, int count);
// DOSBox's emulated time in nanoseconds, which the card's chips live on (a
// leaking cell loses its value after so many of them).
typedef uint64_t (*CardSlotClock)();

// A deliberate mistake of the adapter, for showing that the check that
// compares DOSBox with the bench can fail: every read of the card's
// register at `offset` comes back with `bit` inverted.
struct CardSlotMistake {
    bool on;
    uint8_t offset;
    uint8_t bit;
};

// Parses "OFFSET:BIT" (0-7 each) into `mistake`; false when it is not that.
bool card_slot_parse_mistake(const std::string& text, CardSlotMistake& mistake);

// Sets the slot up from the bench's words (--card, --no-card, --fault,
// --card-fault, --ram, --keys, as the bench parses them). False with a
// message when the words are refused.
bool card_slot_setup(const std::vector<std::string>& words, CardSlotTypist typist,
                     CardSlotClock clock, const CardSlotMistake& mistake, CardSlotLayout& layout,
                     std::string& error);

uint8_t card_slot_port_read(uint16_t port);
void card_slot_port_write(uint16_t port, uint8_t value);
uint8_t card_slot_mem_read(uint32_t addr);
void card_slot_mem_write(uint32_t addr, uint8_t value);

// A software interrupt the program makes, with AH and whether a key is
// waiting in the BIOS's buffer: true when it shows the program waiting
// for a key (the device then saves the picture, the first time).
bool card_slot_interrupt(uint8_t number, uint8_t ah, bool key_waiting);

// Saves an 8-bit RGB picture (rows top to bottom) as a PNG; false with a
// message.
bool card_slot_save_picture(const std::string& path, const uint8_t* rgb, int width, int height,
                            std::string& error);

// Writes the card's bus cycles and what the slot saw to `path`, one
// "NAME VALUE" a line; false with a message.
bool card_slot_write_report(const std::string& path, bool picture_saved, std::string& error);

#endif
