// The SDL window: the picture scaled to fit, refreshed up to 60 times a
// second, and SDL key events turned into the key codes DOS hands a program.
#include "bench/window.h"

#include <SDL.h>

#include <vector>

#include "bench/options.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"
#include "simpc/vga.h"

namespace {

const Uint32 REFRESH_MS = 16;
const char* const TITLE = "BANKTEST on the bench";

struct Window {
    bool video_up;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Uint64 last_refresh;
    std::vector<uint8_t> rgb;
};

Window win;

enum : uint8_t { DOS_PREFIX_EXTENDED = 0x00, DOS_PREFIX_GREY = 0xE0 };

// Keys that DOS reports as two codes: a prefix, then the scan code. The
// grey cursor block comes with E0h, the function keys with 00h.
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

// Keys with a single control code; printable keys arrive as text input.
struct PlainKey {
    SDL_Keycode key;
    uint8_t code;
};

const PlainKey PLAIN_KEYS[] = {
    {SDLK_ESCAPE, 27}, {SDLK_RETURN, 13}, {SDLK_KP_ENTER, 13}, {SDLK_BACKSPACE, 8}, {SDLK_TAB, 9},
};

void key_down(const SDL_KeyboardEvent& e) {
    SDL_Keycode k = e.keysym.sym;
    for (const PlainKey& p : PLAIN_KEYS)
        if (p.key == k) return simcon_push_key(p.code);
    for (const ExtendedKey& x : EXTENDED_KEYS)
        if (x.key == k) {
            simcon_push_key(x.prefix);
            return simcon_push_key(x.scan);
        }
    // Ctrl with a letter gives no text input; DOS reads it as 01h-1Ah.
    if ((e.keysym.mod & KMOD_CTRL) && k >= SDLK_a && k <= SDLK_z)
        simcon_push_key((uint8_t)(k - SDLK_a + 1));
}

void text_input(const char* text) {
    for (const char* c = text; *c; c++)
        if ((unsigned char)*c < 0x80) simcon_push_key((uint8_t)*c);
}

void refresh() {
    simvga_render(win.rgb.data());
    SDL_UpdateTexture(win.texture, nullptr, win.rgb.data(), SIMVGA_WIDTH * 3);
    SDL_RenderClear(win.renderer);
    SDL_RenderCopy(win.renderer, win.texture, nullptr, nullptr);
    SDL_RenderPresent(win.renderer);
    win.last_refresh = SDL_GetTicks64();
}

void handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            throw SimStop{BENCH_EXIT_CLOSED};
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_TEXTINPUT:
            text_input(e.text.text);
            break;
    }
}

// Twice the VGA's size where the desktop has room for it.
int initial_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return usable.w >= 2 * SIMVGA_WIDTH && usable.h >= 2 * SIMVGA_HEIGHT + 64 ? 2 : 1;
}

}  // namespace

bool bench_window_open(std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    win.video_up = true;
    int scale = initial_scale();
    win.window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  SIMVGA_WIDTH * scale, SIMVGA_HEIGHT * scale,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, 0);
    if (win.renderer)
        win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, SIMVGA_WIDTH, SIMVGA_HEIGHT);
    if (!win.texture) {
        error = SDL_GetError();
        bench_window_close();
        return false;
    }
    // Keeps the 4:3 picture whole at any window size, with bars if need be.
    SDL_RenderSetLogicalSize(win.renderer, SIMVGA_WIDTH, SIMVGA_HEIGHT);
    SDL_SetRenderDrawColor(win.renderer, 0, 0, 0, 255);
    win.rgb.assign((size_t)SIMVGA_WIDTH * SIMVGA_HEIGHT * 3, 0);
    SDL_StartTextInput();
    refresh();
    return true;
}

void bench_window_pump() {
    if (!win.window || SDL_GetTicks64() - win.last_refresh < REFRESH_MS) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) handle(e);
    refresh();
}

void bench_window_wait_key() {
    if (!win.window) return;
    while (simcon.queue.empty()) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, (int)REFRESH_MS)) {
            handle(e);
            while (SDL_PollEvent(&e)) handle(e);
        }
        if (SDL_GetTicks64() - win.last_refresh >= REFRESH_MS) refresh();
    }
}

void bench_window_close() {
    if (win.texture) SDL_DestroyTexture(win.texture);
    if (win.renderer) SDL_DestroyRenderer(win.renderer);
    if (win.window) SDL_DestroyWindow(win.window);
    if (win.video_up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    win.video_up = false;
    win.texture = nullptr;
    win.renderer = nullptr;
    win.window = nullptr;
}
