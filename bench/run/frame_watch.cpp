// The bus watch behind the error map: a shadow of every byte written
// through the frame, by page-register value and offset, and the cycles
// between two page-register writes taken as one sweep of one page.
#include "bench/run/frame_watch.h"

#include <cstdio>

#include "simpc/card.h"

namespace {

enum { PAGE_VALUES = 256, PAGE_BYTES = SIMCARD_PAGE_SIZE };

// The byte last written at each page-register value and offset, and
// whether one was.
std::vector<uint8_t> written, known;

// The cycles since the last page-register write: one page's sweep.
struct Sweep {
    bool open;
    uint64_t select;  // the card's count of page-register writes when it began
    uint8_t page;     // the page-register value
    uint32_t writes, reads;
    uint8_t first_value;
    bool uniform;  // every write wrote first_value
    uint32_t wrong;
    uint8_t bits, rose, fell;
    bool has_wrong;
    uint16_t first_wrong_offset;
};

Sweep sweep;
BenchErrorMap map;
// Per bank: the runs of five passes whose last page had been read back,
// waiting for a later cycle to show that the program went on.
int runs_read_back[BENCH_MAP_BANKS];

std::string pattern_name(const Sweep& s) {
    if (!s.uniform) return "addr^data";
    char name[8];
    snprintf(name, sizeof name, "0x%02X", s.first_value);
    return name;
}

void add_wrong(BenchMapBank& b, const Sweep& s) {
    b.wrong_bits |= s.bits;
    b.rose |= s.rose;
    b.fell |= s.fell;
}

void close_sweep() {
    if (!sweep.open) return;
    sweep.open = false;
    BenchMapBank& bank = map.banks[sweep.page / BENCH_MAP_PAGES];
    int page = sweep.page % BENCH_MAP_PAGES;
    if (sweep.writes >= PAGE_BYTES && sweep.reads == 0) {
        if (page == 0) bank.passes.push_back(BenchMapPass{pattern_name(sweep), false, {}});
        return;
    }
    bool verify = sweep.reads >= PAGE_BYTES && sweep.writes == 0 && !bank.passes.empty() &&
                  !bank.passes.back().verified;
    if (!verify) {
        bank.other_wrong += sweep.wrong;
        if (!bank.passes.empty()) bank.check_wrong += sweep.wrong;
        return;
    }
    BenchMapPass& pass = bank.passes.back();
    pass.wrong[page] += sweep.wrong;
    bank.wrong_bytes += sweep.wrong;
    add_wrong(bank, sweep);
    if (sweep.has_wrong && bank.first_wrong_pass < 0) {
        bank.first_wrong_pass = (int)bank.passes.size() - 1;
        bank.first_wrong_page = (uint32_t)page;
        bank.first_wrong_offset = sweep.first_wrong_offset;
    }
    if (page == BENCH_MAP_PAGES - 1) {
        pass.verified = true;
        if (bank.passes.size() % BENCH_PASSES_PER_RUN == 0)
            runs_read_back[sweep.page / BENCH_MAP_PAGES] =
                (int)(bank.passes.size() / BENCH_PASSES_PER_RUN);
    }
}

void open_sweep() {
    // A cycle after a bank's last page of a run was read back: the program
    // went past that run (an ESC at its last key poll would have ended it).
    for (int b = 0; b < BENCH_MAP_BANKS; b++) map.banks[b].runs_left_behind = runs_read_back[b];
    sweep = Sweep{};
    sweep.open = true;
    sweep.select = simcard.page_writes;
    sweep.page = simcard.page;
    sweep.uniform = true;
}

void on_access(bool write, uint16_t offset, uint8_t value) {
    if (!sweep.open || sweep.select != simcard.page_writes) {
        close_sweep();
        open_sweep();
    }
    size_t at = (size_t)sweep.page * PAGE_BYTES + offset;
    if (write) {
        if (sweep.writes++ == 0)
            sweep.first_value = value;
        else if (value != sweep.first_value)
            sweep.uniform = false;
        written[at] = value;
        known[at] = 1;
        return;
    }
    sweep.reads++;
    if (!known[at] || value == written[at]) return;
    uint8_t diff = (uint8_t)(value ^ written[at]);
    if (!sweep.has_wrong) sweep.first_wrong_offset = offset;
    sweep.has_wrong = true;
    sweep.wrong++;
    sweep.bits |= diff;
    sweep.rose |= (uint8_t)(diff & value);
    sweep.fell |= (uint8_t)(diff & ~value);
}

}  // namespace

void bench_frame_watch_start(bool watch) {
    map = BenchErrorMap{};
    for (BenchMapBank& b : map.banks) b.first_wrong_pass = -1;
    for (int& r : runs_read_back) r = 0;
    sweep = Sweep{};
    map.watched = watch && simcard.cfg.present && simcard.cfg.frame_seg != 0;
    if (!map.watched) return;
    written.assign((size_t)PAGE_VALUES * PAGE_BYTES, 0);
    known.assign((size_t)PAGE_VALUES * PAGE_BYTES, 0);
    simcard_set_frame_access_hook(on_access);
}

void bench_frame_watch_stop() {
    if (!map.watched) return;
    close_sweep();
    simcard_set_frame_access_hook(nullptr);
    written = {};
    known = {};
}

const BenchErrorMap& bench_frame_watch_map() { return map; }

uint64_t bench_frame_watch_counted(const BenchMapBank& bank) {
    uint64_t wrong = bank.check_wrong;
    size_t passes = (size_t)bank.runs_left_behind * BENCH_PASSES_PER_RUN;
    for (size_t i = 0; i < passes && i < bank.passes.size(); i++)
        for (uint32_t w : bank.passes[i].wrong) wrong += w;
    return wrong;
}
