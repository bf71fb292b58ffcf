// The keys typed on DOSBox's keyboard and the program's key wait (see
// slot_keys.h).
#include "tools/dosbox_card/slot_keys.h"

#include <cctype>
#include <cstring>

SlotKeys slot_keys;

namespace {

enum : uint8_t {
    SCAN_ESC = 0x01,
    SCAN_ENTER = 0x1C,
    SCAN_SPACE = 0x39,
    SCAN_LEFT_SHIFT = 0x2A,
    SCAN_RELEASE = 0x80,  // added to a key's code when it is let go
    SCAN_EXTENDED = 0xE0  // sent before the code of an extended key
};

enum : uint8_t { DOS_INT = 0x21, DOS_INPUT_STATUS = 0x0B, DOS_READ_KEY = 0x08 };

// The keyboard's rows of letters and digits, each from its first scan code.
struct KeyRow {
    const char* keys;
    uint8_t first_code;
};
const KeyRow KEY_ROWS[] = {
    {"1234567890", 0x02},
    {"qwertyuiop", 0x10},
    {"asdfghjkl", 0x1E},
    {"zxcvbnm", 0x2C},
};

// The cursor block, whose keys send E0 first and come to DOS as an
// extended code: Home, Up, PgUp, Left, Right, End, Down, PgDn, Ins, Del.
const uint8_t CURSOR_BLOCK[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};

bool scan_code_of(uint8_t ascii, uint8_t& code) {
    switch (ascii) {
        case 27:
            code = SCAN_ESC;
            return true;
        case 13:
            code = SCAN_ENTER;
            return true;
        case ' ':
            code = SCAN_SPACE;
            return true;
    }
    for (const KeyRow& row : KEY_ROWS)
        if (const char* at = std::strchr(row.keys, std::tolower(ascii)))
            if (*at) {
                code = (uint8_t)(row.first_code + (at - row.keys));
                return true;
            }
    return false;
}

void add(SlotScanCodes& out, uint8_t code) { out.codes[out.count++] = code; }

void type_key(const SimScriptedKey& key) {
    SlotScanCodes scan;
    if (slot_key_scan_codes(key, scan) && slot_keys.type) slot_keys.type(scan.codes, scan.count);
}

void type_due_keys(uint64_t page_writes) {
    SlotKeys& k = slot_keys;
    while (k.script_next < k.script.size() && k.script[k.script_next].at_pages <= page_writes)
        type_key(k.script[k.script_next++]);
}

// The program waits: the result keys the first time, Enter after, as the
// bench gives them.
void type_at_wait() {
    SlotKeys& k = slot_keys;
    k.typed_unread = true;
    if (!k.result_typed && !k.result_keys.empty()) {
        for (const SimScriptedKey& key : k.result_keys) type_key(key);
    } else {
        type_key(SimScriptedKey{{13, 0}, 1, 0});
    }
    k.result_typed = true;
}

}  // namespace

bool slot_key_scan_codes(const SimScriptedKey& key, SlotScanCodes& out) {
    out.count = 0;
    uint8_t code = 0;
    if (key.count == 2) {
        if (key.codes[0] != 0xE0) return false;
        for (uint8_t c : CURSOR_BLOCK)
            if (c == key.codes[1]) code = c;
        if (!code) return false;
        add(out, SCAN_EXTENDED);
        add(out, code);
        add(out, SCAN_EXTENDED);
        add(out, code | SCAN_RELEASE);
        return true;
    }
    if (key.count != 1 || !scan_code_of(key.codes[0], code)) return false;
    bool shifted = std::isupper(key.codes[0]);
    if (shifted) add(out, SCAN_LEFT_SHIFT);
    add(out, code);
    add(out, code | SCAN_RELEASE);
    if (shifted) add(out, SCAN_LEFT_SHIFT | SCAN_RELEASE);
    return true;
}

void slot_keys_start(const std::vector<SimScriptedKey>& script,
                     const std::vector<SimScriptedKey>& result_keys, SlotTypist type) {
    slot_keys = SlotKeys{};
    slot_keys.script = script;
    slot_keys.result_keys = result_keys;
    slot_keys.type = type;
}

void slot_keys_page_written(uint64_t page_writes) {
    if (slot_keys.polled) type_due_keys(page_writes);
}

bool slot_keys_interrupt(uint8_t number, uint8_t ah, bool key_waiting, uint64_t cycles,
                         uint64_t page_writes) {
    SlotKeys& k = slot_keys;
    bool poll = number == DOS_INT && ah == DOS_INPUT_STATUS;
    if (!poll) {
        if (number == DOS_INT && ah == DOS_READ_KEY) k.typed_unread = false;
        k.after_empty_poll = false;
        return false;
    }
    if (!k.polled) {
        k.polled = true;
        type_due_keys(page_writes);
    }
    bool wait = !key_waiting && k.after_empty_poll && cycles == k.cycles_at_poll;
    k.after_empty_poll = !key_waiting;
    k.cycles_at_poll = cycles;
    // Polls that go on while the keys typed at the wait are on their way
    // are the same wait.
    if (!wait || k.typed_unread) return false;
    k.waits++;
    type_at_wait();
    return true;
}
