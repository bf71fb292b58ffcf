// The DOS key codes of keys typed in the bench window, and the bench's own
// keys there.
#ifndef BENCH_KEYMAP_H
#define BENCH_KEYMAP_H

#include <SDL_keycode.h>

#include <cstdint>

// The codes DOS hands a program for a key pressed with modifiers `mod`: one
// code, or two for an extended key; 0 when the key brings no code of its
// own (printable keys arrive as text input instead).
int bench_dos_key_codes(SDL_Keycode key, Uint16 mod, uint8_t codes[2]);

// The bench's own keys in the window, on Ctrl+Alt so that every key a DOS
// program may want (Ctrl+letter, Alt+letter) still reaches it.
enum BenchHotkey { BENCH_HOTKEY_NONE, BENCH_HOTKEY_SCREENSHOT, BENCH_HOTKEY_BUS_SPEED };

// Which bench key, if any, `key` pressed with modifiers `mod` is: Ctrl+Alt+S
// saves a screenshot, Ctrl+Alt+B switches the bus speed; with Shift or the
// GUI key as well, none.
BenchHotkey bench_window_hotkey(SDL_Keycode key, Uint16 mod);

#endif
