// The DOS key codes of keys typed in the bench window.
#ifndef BENCH_KEYMAP_H
#define BENCH_KEYMAP_H

#include <SDL_keycode.h>

#include <cstdint>

// The codes DOS hands a program for a key pressed with modifiers `mod`: one
// code, or two for an extended key; 0 when the key brings no code of its
// own (printable keys arrive as text input instead).
int bench_dos_key_codes(SDL_Keycode key, Uint16 mod, uint8_t codes[2]);

#endif
