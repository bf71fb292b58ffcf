// Keys typed in the window reach the program as the codes DOS gives them.
#include <gtest/gtest.h>

#include <vector>

#include "bench/keymap.h"

namespace {

struct KeyCase {
    SDL_Keycode key;
    Uint16 mod;
    std::vector<uint8_t> codes;
};

const KeyCase KEY_CASES[] = {
    {SDLK_ESCAPE, KMOD_NONE, {27}},
    {SDLK_RETURN, KMOD_NONE, {13}},
    {SDLK_KP_ENTER, KMOD_NONE, {13}},
    {SDLK_BACKSPACE, KMOD_NONE, {8}},
    {SDLK_TAB, KMOD_NONE, {9}},
    {SDLK_UP, KMOD_NONE, {0xE0, 0x48}},
    {SDLK_DOWN, KMOD_NONE, {0xE0, 0x50}},
    {SDLK_LEFT, KMOD_NONE, {0xE0, 0x4B}},
    {SDLK_RIGHT, KMOD_NONE, {0xE0, 0x4D}},
    {SDLK_DELETE, KMOD_NONE, {0xE0, 0x53}},
    {SDLK_F1, KMOD_NONE, {0x00, 0x3B}},
    {SDLK_F10, KMOD_NONE, {0x00, 0x44}},
    {SDLK_F12, KMOD_NONE, {0x00, 0x86}},
    {SDLK_c, KMOD_LCTRL, {0x03}},
    {SDLK_z, KMOD_RCTRL, {0x1A}},
    {SDLK_a, KMOD_NONE, {}},
    {SDLK_SPACE, KMOD_NONE, {}},
    {SDLK_LSHIFT, KMOD_NONE, {}},
};

TEST(BenchKeymap, KeysGiveTheirDosCodes) {
    for (const KeyCase& c : KEY_CASES) {
        uint8_t codes[2] = {0xAA, 0xAA};
        int n = bench_dos_key_codes(c.key, c.mod, codes);
        EXPECT_EQ(std::vector<uint8_t>(codes, codes + n), c.codes) << "key " << c.key;
    }
}

}  // namespace
