// Screenshot timing: page-count shots from the card's page-write hook,
// key-wait shots from the console's wait hook, the rest at the end.
#include "bench/shots.h"

#include <cstdio>

#include "bench/activity.h"
#include "bench/screenshot.h"

namespace {

enum ShotState { SHOT_PENDING, SHOT_TAKEN, SHOT_TAKEN_AT_END, SHOT_FAILED };

struct Shot {
    BenchShot want;
    ShotState state;
};

std::vector<Shot> shots;
uint64_t pages_seen;

void take(Shot& s, ShotState taken) {
    std::string error;
    if (bench_screenshot(s.want.path, error)) {
        s.state = taken;
    } else {
        s.state = SHOT_FAILED;
        bench_activity_clear();
        fprintf(stderr, "bench: cannot save a screenshot: %s\n", error.c_str());
    }
}

}  // namespace

void bench_shots_setup(const std::vector<BenchShot>& wanted) {
    shots.clear();
    pages_seen = 0;
    for (const BenchShot& w : wanted) shots.push_back(Shot{w, SHOT_PENDING});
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
        if (!s.want.at_pages) take(s, SHOT_TAKEN);
}

void bench_shots_finish() {
    for (Shot& s : shots)
        if (!s.want.at_pages && s.state == SHOT_PENDING) take(s, SHOT_TAKEN_AT_END);
}

std::string bench_shots_summary() {
    std::string text;
    for (const Shot& s : shots) {
        if (!text.empty()) text += ", ";
        text += s.want.path;
        char note[80] = "";
        switch (s.state) {
            case SHOT_TAKEN:
                break;
            case SHOT_TAKEN_AT_END:
                snprintf(note, sizeof note, " (at the end of the run)");
                break;
            case SHOT_FAILED:
                snprintf(note, sizeof note, " (not written)");
                break;
            case SHOT_PENDING:
                snprintf(note, sizeof note, " (not taken: only %llu page writes)",
                         (unsigned long long)pages_seen);
                break;
        }
        text += note;
    }
    return text.empty() ? text : "screenshots: " + text;
}
