// The SDL window: the picture scaled to fit, refreshed up to 60 times a
// second; typed keys go to the console as DOS key codes, except the bench's
// own on Ctrl+Alt (a screenshot, the bus speed). A window that goes away,
// closed or with its display connection lost, ends the run as the bench's
// own outcome; at a key wait it ends the wait, and the run goes on without.
#include "bench/window/window.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <setjmp.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench/cli/keymap.h"
#include "bench/cli/options.h"
#include "bench/machine/activity.h"
#include "bench/machine/bus_speed.h"
#include "bench/machine/key_wait.h"
#include "bench/output/screenshot.h"
#include "bench/output/shots.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"
#include "simpc/vga.h"

namespace {

const Uint32 REFRESH_MS = 16;
const char* const TITLE = "BANKTEST on the bench";

// The graphics library's video drivers that show nothing: it falls back to
// them when no display server answers, and a run in them would wait at the
// result screen for a key nobody can type.
const char* const INVISIBLE_DRIVERS[] = {"offscreen", "dummy"};

struct Window {
    bool video_up;
    SDL_Window* window;
    SDL_Renderer* renderer;
    SDL_Texture* texture;
    Uint64 last_refresh;
    std::vector<uint8_t> rgb;
    bool swallow_text;  // text input of the last key belongs to a hotkey
    const char* gone;   // how the window went away (closed, destroyed, lost), null while there
    bool lost;          // the connection broke or the window was destroyed: no more calls
    bool guarded;       // lost_at is set: a broken connection comes back there
    jmp_buf lost_at;
    XErrorHandler library_error_handler;
};

Window win;

// The next free build/shot-N.png: a hotkey never overwrites a picture.
std::string next_shot_path() {
    std::string screen = bench_default_screenshot_path();
    size_t slash = screen.rfind('/');
    std::string folder = slash == std::string::npos ? "" : screen.substr(0, slash + 1);
    for (int n = 1;; n++) {
        std::string path = folder + "shot-" + std::to_string(n) + ".png";
        if (access(path.c_str(), F_OK) != 0) return path;
    }
}

void save_shot() {
    std::string path = next_shot_path(), error;
    simvga_render(win.rgb.data());
    bench_activity_clear();
    if (bench_png_write(path, win.rgb.data(), SIMVGA_WIDTH, SIMVGA_HEIGHT, error))
        fprintf(stderr, "bench: screenshot saved to %s\n", path.c_str());
    else
        fprintf(stderr, "bench: cannot save a screenshot: %s\n", error.c_str());
}

void switch_bus_speed() {
    BenchBusSpeed next = bench_bus_speed_current() == BENCH_BUS_ISA ? BENCH_BUS_MAX : BENCH_BUS_ISA;
    bench_bus_speed_apply(next);
    bench_activity_clear();
    fprintf(stderr, "bench: bus speed %s\n", next == BENCH_BUS_ISA ? "isa" : "max");
}

void key_down(const SDL_KeyboardEvent& e) {
    win.swallow_text = false;
    switch (bench_window_hotkey(e.keysym.sym, e.keysym.mod)) {
        case BENCH_HOTKEY_SCREENSHOT:
            win.swallow_text = true;
            if (!e.repeat) save_shot();
            return;
        case BENCH_HOTKEY_BUS_SPEED:
            win.swallow_text = true;
            if (!e.repeat) switch_bus_speed();
            return;
        case BENCH_HOTKEY_NONE:
            break;
    }
    uint8_t codes[2];
    int count = bench_dos_key_codes(e.keysym.sym, e.keysym.mod, codes);
    for (int i = 0; i < count; i++) simcon_push_key(codes[i]);
}

void text_input(const char* text) {
    // A layout may give a hotkey a character too: it is the bench's.
    if (win.swallow_text) return;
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
            win.gone = "the window was closed";
            break;
        case SDL_KEYDOWN:
            key_down(e.key);
            break;
        case SDL_TEXTINPUT:
            text_input(e.text.text);
            break;
    }
}

bool invisible_driver(const char* name) {
    for (const char* d : INVISIBLE_DRIVERS)
        if (name && strcmp(name, d) == 0) return true;
    return false;
}

// What the display variables say, for the message of a display that does
// not answer.
std::string display_settings() {
    std::string text;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = getenv(name);
        if (!value || !*value) continue;
        if (!text.empty()) text += ", ";
        text += std::string(name) + "=" + value;
    }
    return text.empty() ? "no display" : text;
}

// The display library ends the process after this handler returns: a
// guarded call into the graphics library comes back to its guard instead,
// where the bench ends the run in its own words. Nothing between the guard
// and here has a destructor to skip.
int on_display_lost(Display*) {
    win.lost = true;
    win.gone = "the display connection was lost";
    if (win.guarded) longjmp(win.lost_at, 1);
    fprintf(stderr, "bench: %s\n", win.gone);
    return 0;
}

// A window destroyed by another client makes every later request on it an
// error, which the display library's default handler ends the process on.
int on_display_error(Display* display, XErrorEvent* e) {
    if (e->error_code == BadWindow || e->error_code == BadDrawable) {
        // Closing the library would end the process on the errors still to come.
        if (!win.gone) win.gone = "the window was destroyed";
        win.lost = true;
        return 0;
    }
    return win.library_error_handler ? win.library_error_handler(display, e) : 0;
}

// After a guarded section: a window gone ends the run, or at a key wait
// ends the wait (the console then sees Enter, as in a headless run).
void check_gone() {
    win.guarded = false;
    if (!win.gone) return;
    const char* how = win.gone;
    bench_window_close();
    if (!simcon.waiting) throw SimStop{BENCH_EXIT_CLOSED, "window closed before the end", how};
    fprintf(stderr,
            "bench: %s at a key wait: the wait ends as in a headless run, and the run goes on "
            "without a window\n",
            how);
}

// Twice the VGA's size where the desktop has room for it.
int initial_scale() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
    return usable.w >= 2 * SIMVGA_WIDTH && usable.h >= 2 * SIMVGA_HEIGHT + 64 ? 2 : 1;
}

}  // namespace

bool bench_window_open(std::string& error) {
    // The software renderer's window surface as the display's own image,
    // not a texture of a GL renderer: GL's requests on a window another
    // client destroyed fail with errors of its own (GLXBadDrawable), which
    // the display library's default handler ends the process on.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = SDL_GetError();
        return false;
    }
    win.video_up = true;
    win.gone = nullptr;
    win.lost = false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (invisible_driver(driver)) {
        error = "nothing answers at " + display_settings() + "; only the invisible '" + driver +
                "' video driver started";
        bench_window_close();
        return false;
    }
    if (strcmp(driver, "x11") == 0) {
        XSetIOErrorHandler(on_display_lost);
        win.library_error_handler = XSetErrorHandler(on_display_error);
    }
    // Where the display answered and the window went away while it opened
    // (its connection lost, or the window destroyed), the window is gone as
    // it would be later in the run: check_gone ends the run.
    if (setjmp(win.lost_at) != 0) {
        check_gone();
        error = "the display connection was lost";
        bench_window_close();
        return false;
    }
    win.guarded = true;
    int scale = initial_scale();
    win.window = SDL_CreateWindow(TITLE, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  SIMVGA_WIDTH * scale, SIMVGA_HEIGHT * scale,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    // The software renderer: a 640x480 picture needs no GPU, and a GL
    // driver's threads go on drawing into a window another client destroyed
    // (the window's tests saw them crash the process).
    if (win.window) win.renderer = SDL_CreateRenderer(win.window, -1, SDL_RENDERER_SOFTWARE);
    if (win.renderer)
        win.texture = SDL_CreateTexture(win.renderer, SDL_PIXELFORMAT_RGB24,
                                        SDL_TEXTUREACCESS_STREAMING, SIMVGA_WIDTH, SIMVGA_HEIGHT);
    if (!win.texture) {
        check_gone();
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
    win.guarded = false;
    return true;
}

void bench_window_pump() {
    if (!win.window || SDL_GetTicks64() - win.last_refresh < REFRESH_MS) return;
    if (setjmp(win.lost_at) == 0) {
        win.guarded = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) handle(e);
        if (!win.gone) refresh();
    }
    check_gone();
}

void bench_window_wait_key() {
    while (win.window && simcon.queue.empty()) {
        if (bench_key_wait_over()) break;
        if (setjmp(win.lost_at) == 0) {
            win.guarded = true;
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, (int)REFRESH_MS)) {
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
            }
            if (!win.gone && SDL_GetTicks64() - win.last_refresh >= REFRESH_MS) refresh();
        }
        check_gone();
    }
}

void bench_window_close() {
    if (!win.lost && setjmp(win.lost_at) == 0) {
        win.guarded = true;
        if (win.texture) SDL_DestroyTexture(win.texture);
        if (win.renderer) SDL_DestroyRenderer(win.renderer);
        if (win.window) SDL_DestroyWindow(win.window);
        if (win.video_up) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    // After a lost connection or window the library's state stays as it
    // is: any call would go to what is not there.
    win.guarded = false;
    win.video_up = false;
    win.texture = nullptr;
    win.renderer = nullptr;
    win.window = nullptr;
}
