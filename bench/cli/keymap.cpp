// Keys to DOS codes: control keys as one code, the grey cursor block as
// E0h + scan code, function keys as 00h + scan code, Ctrl+letter 01h-1Ah.
#include "bench/cli/keymap.h"

namespace {

enum : uint8_t { DOS_PREFIX_EXTENDED = 0x00, DOS_PREFIX_GREY = 0xE0 };

struct ExtendedKey {
    SDL_Keycode key;
    uint8_t prefix;
    uint8_t scan;
};

const ExtendedKey EXTENDED_KEYS[] = {
    {SDLK_UP, DOS_PREFIX_GREY, 0x48},      {SDLK_DOWN, DOS_PREFIX_GREY, 0x50},
    {SDLK_LEFT, DOS_PREFIX_GREY, 0x4B},    {SDLK_RIGHT, DOS_PREFIX_GREY, 0x4D},
    {SDLK_HOME, DOS_PREFIX_GREY, 0x47},    {SDLK_END, DOS_PREFIX_GREY, 0x4F},
    {SDLK_PAGEUP, DOS_PREFIX_GREY, 0x49},  {SDLK_PAGEDOWN, DOS_PREFIX_GREY, 0x51},
    {SDLK_INSERT, DOS_PREFIX_GREY, 0x52},  {SDLK_DELETE, DOS_PREFIX_GREY, 0x53},
    {SDLK_F1, DOS_PREFIX_EXTENDED, 0x3B},  {SDLK_F2, DOS_PREFIX_EXTENDED, 0x3C},
    {SDLK_F3, DOS_PREFIX_EXTENDED, 0x3D},  {SDLK_F4, DOS_PREFIX_EXTENDED, 0x3E},
    {SDLK_F5, DOS_PREFIX_EXTENDED, 0x3F},  {SDLK_F6, DOS_PREFIX_EXTENDED, 0x40},
    {SDLK_F7, DOS_PREFIX_EXTENDED, 0x41},  {SDLK_F8, DOS_PREFIX_EXTENDED, 0x42},
    {SDLK_F9, DOS_PREFIX_EXTENDED, 0x43},  {SDLK_F10, DOS_PREFIX_EXTENDED, 0x44},
    {SDLK_F11, DOS_PREFIX_EXTENDED, 0x85}, {SDLK_F12, DOS_PREFIX_EXTENDED, 0x86},
};

struct PlainKey {
    SDL_Keycode key;
    uint8_t code;
};

const PlainKey PLAIN_KEYS[] = {
    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
};

}  // namespace

int bench_dos_key_codes(SDL_Keycode key, Uint16 mod, uint8_t codes[2]) {
    for (const PlainKey& p : PLAIN_KEYS)
        if (p.key == key) {
            codes[0] = p.code;
            return 1;
        }
    for (const ExtendedKey& x : EXTENDED_KEYS)
        if (x.key == key) {
            codes[0] = x.prefix;
            codes[1] = x.scan;
            return 2;
        }
    // Ctrl with a letter gives no text input.
    if ((mod & KMOD_CTRL) && key >= SDLK_a && key <= SDLK_z) {
        codes[0] = (uint8_t)(key - SDLK_a + 1);
        return 1;
    }
    return 0;
}

BenchHotkey bench_window_hotkey(SDL_Keycode key, Uint16 mod) {
    if (!(mod & KMOD_CTRL) || !(mod & KMOD_ALT) || (mod & (KMOD_SHIFT | KMOD_GUI)))
        return BENCH_HOTKEY_NONE;
    if (key == SDLK_s) return BENCH_HOTKEY_SCREENSHOT;
    if (key == SDLK_b) return BENCH_HOTKEY_BUS_SPEED;
    return BENCH_HOTKEY_NONE;
}
