// The keys of the bench's --keys words typed on DOSBox's keyboard at the
// moments the bench presses them, and the program's wait for a key told
// from the interrupts it makes.
//
// A key due at the Nth page-register write is typed as that write happens;
// the keyboard delivers it well within the page step that follows, so the
// program's next poll sees it, as on the bench. Keys due before the
// program's first look at the keyboard (which empties the buffer as the
// test starts) are typed at that look and so reach its next poll, as the
// bench holds them. The result keys (--keys KEY@result), or Enter, are
// typed when the program waits for a key: two input-status calls in a row
// that find no key, with neither a card cycle nor another interrupt
// between them (the thorough test's pauses read the timer and give up the
// time slice between their polls, so they are no wait).
#ifndef TOOLS_DOSBOX_CARD_SLOT_KEYS_H
#define TOOLS_DOSBOX_CARD_SLOT_KEYS_H

#include <cstdint>
#include <vector>

#include "simpc/dos_console.h"

// The scan codes (set 1) that a PC keyboard sends for a key the bench
// names, press and release: up to a shift around a letter, or E0 before an
// extended key of the cursor block.
struct SlotScanCodes {
    uint8_t codes[8];
    int count;
};

// False when no key of a PC keyboard gives the DOS codes of `key` (the
// bench's ext:CODE names any code; DOSBox types only real keys).
bool slot_key_scan_codes(const SimScriptedKey& key, SlotScanCodes& out);

typedef void (*SlotTypist)(const uint8_t* codes, int count);

struct SlotKeys {
    std::vector<SimScriptedKey> script;  // sorted by page count, as the bench sorts them
    size_t script_next;
    std::vector<SimScriptedKey> result_keys;
    SlotTypist type;
    bool polled;              // the program has looked at the keyboard
    bool after_empty_poll;    // the last interrupt was a poll that found no key
    uint64_t cycles_at_poll;  // the card's bus cycles then
    bool result_typed;        // the first wait had its keys
    bool typed_unread;        // keys typed at a wait that no read has taken yet
    uint64_t waits;           // waits seen
};

extern SlotKeys slot_keys;

void slot_keys_start(const std::vector<SimScriptedKey>& script,
                     const std::vector<SimScriptedKey>& result_keys, SlotTypist type);
// After the page register's Nth write.
void slot_keys_page_written(uint64_t page_writes);
// A software interrupt `number` with `ah`, `key_waiting` as the BIOS buffer
// shows it, `cycles` the card's bus cycles so far: true when it is a poll
// of a program that waits for a key.
bool slot_keys_interrupt(uint8_t number, uint8_t ah, bool key_waiting, uint64_t cycles,
                         uint64_t page_writes);

#endif
