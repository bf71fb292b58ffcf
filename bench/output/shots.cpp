// Screenshot timing: page-count shots from the card's page-write hook,
// key-wait shots from the console's wait hook, the rest at the end; every
// file is written at the end, through a temporary file.
#include "bench/output/shots.h"

#include <limits.h>
#include <unistd.h>

#include <cstdio>

#include "bench/machine/activity.h"
#include "bench/output/screenshot.h"
#include "simpc/bus.h"
#include "simpc/vga.h"

namespace {

// A path as short as it can be said from the current directory.
std::string shown_path(const std::string& path) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof cwd)) return path;
    std::string prefix = std::string(cwd) + "/";
    return path.rfind(prefix, 0) == 0 ? path.substr(prefix.size()) : path;
}

enum ShotState {
    SHOT_PENDING,
    SHOT_TAKEN,
    SHOT_TAKEN_AT_END,
    SHOT_NOT_DRAWN,  // the program had not written video memory yet
    SHOT_SAVED,
    SHOT_SAVED_AT_END,
    SHOT_FAILED
};

struct Shot {
    BenchShot want;
    ShotState state;
    std::vector<uint8_t> rgb;
};

std::vector<Shot> shots;
uint64_t pages_seen;

// The segment of the VGA's memory window: a program that never wrote to it
// drew nothing, and its picture would be the black power-on screen.
const uint16_t VIDEO_SEG = 0xA000;

bool anything_drawn() {
    for (uint16_t seg = VIDEO_SEG; seg < VIDEO_SEG + 0x2000; seg += 0x400)
        if (simbus_seg_writes(seg) != 0) return true;
    return false;
}

void take(Shot& s, ShotState taken) {
    if (!anything_drawn()) {
        s.state = SHOT_NOT_DRAWN;
        return;
    }
    s.rgb.resize((size_t)SIMVGA_WIDTH * SIMVGA_HEIGHT * 3);
    simvga_render(s.rgb.data());
    s.state = taken;
}

bool save(Shot& s) {
    if (s.state != SHOT_TAKEN && s.state != SHOT_TAKEN_AT_END) return true;
    std::string error;
    bool at_end = s.state == SHOT_TAKEN_AT_END;
    if (bench_png_write(s.want.path, s.rgb.data(), SIMVGA_WIDTH, SIMVGA_HEIGHT, error)) {
        s.state = at_end ? SHOT_SAVED_AT_END : SHOT_SAVED;
        return true;
    }
    s.state = SHOT_FAILED;
    bench_activity_clear();
    fprintf(stderr, "bench: cannot save a screenshot: %s\n", error.c_str());
    return false;
}

std::string note_of(const Shot& s) {
    char note[96] = "";
    switch (s.state) {
        case SHOT_SAVED_AT_END:
        case SHOT_TAKEN_AT_END:
            snprintf(note, sizeof note, "at the end of the run");
            break;
        case SHOT_FAILED:
            snprintf(note, sizeof note, "not written");
            break;
        case SHOT_NOT_DRAWN:
            snprintf(note, sizeof note, "not saved: nothing drawn");
            break;
        case SHOT_PENDING:
            snprintf(note, sizeof note, "not taken: only %llu page writes",
                     (unsigned long long)pages_seen);
            break;
        case SHOT_SAVED:
        case SHOT_TAKEN:
            break;
    }
    return note;
}

}  // namespace

void bench_shots_setup(const std::vector<BenchShot>& wanted) {
    shots.clear();
    pages_seen = 0;
    for (const BenchShot& w : wanted) shots.push_back(Shot{w, SHOT_PENDING, {}});
}

bool bench_shots_want_pages() {
    for (const Shot& s : shots)
        if (s.want.at_pages) return true;
    return false;
}

void bench_shots_at_pages(uint64_t pages) {
    pages_seen = pages;
    for (Shot& s : shots)
        if (s.want.at_pages && s.state == SHOT_PENDING && s.want.pages == pages)
            take(s, SHOT_TAKEN);
}

void bench_shots_at_wait() {
    for (Shot& s : shots)
        if (!s.want.at_pages && s.state == SHOT_PENDING) take(s, SHOT_TAKEN);
}

bool bench_shots_finish() {
    bool ok = true;
    for (Shot& s : shots) {
        if (!s.want.at_pages && s.state == SHOT_PENDING) take(s, SHOT_TAKEN_AT_END);
        ok = save(s) && ok;
        s.rgb = {};
    }
    return ok;
}

std::string bench_shots_summary() {
    std::string text;
    for (const Shot& s : shots) {
        if (!text.empty()) text += ", ";
        text += s.want.path;
        std::string note = note_of(s);
        if (!note.empty()) text += " (" + note + ")";
    }
    return text.empty() ? text : "screenshots: " + text;
}

std::vector<BenchShotResult> bench_shots_results() {
    std::vector<BenchShotResult> results;
    for (const Shot& s : shots)
        results.push_back(BenchShotResult{
            s.want.path, s.state == SHOT_SAVED || s.state == SHOT_SAVED_AT_END, note_of(s)});
    return results;
}

std::string bench_default_screenshot_path() {
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0) return "screen.png";
    std::string dir(exe, (size_t)n);
    size_t slash = dir.rfind('/');
    return shown_path(dir.substr(0, slash == std::string::npos ? 0 : slash + 1) + "screen.png");
}
