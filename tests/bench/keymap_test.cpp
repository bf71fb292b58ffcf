// Keys typed in the window reach the program as the codes DOS gives them.
#include "bench/cli/keymap.h"

#include <gtest/gtest.h>

#include <vector>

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

// The bench's keys want Ctrl and Alt together, of either side, and nothing
// more; everything else stays the program's.
TEST(BenchKeymap, HotkeysAreCtrlAltAndNothingElse) {
    const struct {
        SDL_Keycode key;
        Uint16 mod;
        BenchHotkey hotkey;
    } cases[] = {
        {SDLK_s, KMOD_LCTRL | KMOD_LALT, BENCH_HOTKEY_SCREENSHOT},
        {SDLK_s, KMOD_RCTRL | KMOD_RALT, BENCH_HOTKEY_SCREENSHOT},
        {SDLK_b, KMOD_LCTRL | KMOD_RALT | KMOD_NUM, BENCH_HOTKEY_BUS_SPEED},
        {SDLK_s, KMOD_LCTRL, BENCH_HOTKEY_NONE},
        {SDLK_s, KMOD_LALT, BENCH_HOTKEY_NONE},
        {SDLK_b, KMOD_NONE, BENCH_HOTKEY_NONE},
        {SDLK_s, KMOD_LCTRL | KMOD_LALT | KMOD_LSHIFT, BENCH_HOTKEY_NONE},
        {SDLK_b, KMOD_LCTRL | KMOD_LALT | KMOD_LGUI, BENCH_HOTKEY_NONE},
        {SDLK_ESCAPE, KMOD_LCTRL | KMOD_LALT, BENCH_HOTKEY_NONE},
        {SDLK_a, KMOD_LCTRL | KMOD_LALT, BENCH_HOTKEY_NONE},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench_window_hotkey(c.key, c.mod), c.hotkey) << c.key << " mod " << c.mod;
    // Ctrl+S alone is still the program's key 13h.
    uint8_t codes[2];
    ASSERT_EQ(bench_dos_key_codes(SDLK_s, KMOD_LCTRL, codes), 1);
    EXPECT_EQ(codes[0], 0x13);
}

}  // namespace
