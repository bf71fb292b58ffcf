// The bus watch behind the error map: a shadow of every byte written
// through the frame, by page-register value and offset, and the cycles
// between two page-register writes taken as one sweep of one page. The card
// shows it each cycle, or a run of them whole where the far window's runs
// work on a page no fault can touch (on_run).
#include "bench/machine/frame_watch.h"

#include <cstdio>
#include <cstring>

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
// The far window's runs are seen one cycle at a time, not whole.
bool every_cycle;
// Per bank: the runs of five passes whose last page had been read back,
// waiting for a later cycle to show that the program went on.
int runs_read_back[BENCH_MAP_BANKS];

std::string pattern_name(const Sweep& s) {
    if (!s.uniform) return "addr^data";
    char name[8];
    snprintf(name, sizeof name, "0x%02X", s.first_value);
    return name;
}

// The bank tests' five passes of a run, in their order.
const char* const RUN_PATTERNS[BENCH_PASSES_PER_RUN] = {"0x00", "0xFF", "0x55", "0xAA",
                                                        "addr^data"};

// Numbers the bank's passes by run: five in the bank tests' order make a
// run, and so do the first of them at the end of the list (a run still
// going, or aborted); any other pass is no bank test's. Done again as
// passes come, since a pass that starts like a run may turn out not to be
// one.
void number_runs(BenchMapBank& bank) {
    std::vector<BenchMapPass>& passes = bank.passes;
    int run = 0;
    for (size_t i = 0; i < passes.size();) {
        size_t k = 0;
        while (k < BENCH_PASSES_PER_RUN && i + k < passes.size() &&
               passes[i + k].pattern == RUN_PATTERNS[k] && !passes[i + k].marched)
            k++;
        if (k == BENCH_PASSES_PER_RUN || (k > 0 && i + k == passes.size())) {
            run++;
            for (size_t j = 0; j < k; j++) passes[i + j].run = run;
            i += k;
        } else {
            passes[i++].run = 0;
        }
    }
}

// The sweep's wrong reads, at page `page` of `pass`.
void add_to_pass(BenchMapPass& pass, int page) {
    pass.wrong[page] += sweep.wrong;
    pass.bits |= sweep.bits;
    pass.rose |= sweep.rose;
    pass.fell |= sweep.fell;
    if (sweep.has_wrong && pass.first_wrong_page < 0) {
        pass.first_wrong_page = page;
        pass.first_wrong_offset = sweep.first_wrong_offset;
    }
}

void close_sweep() {
    if (!sweep.open) return;
    sweep.open = false;
    int b = sweep.page / BENCH_MAP_PAGES;
    BenchMapBank& bank = map.banks[b];
    int page = sweep.page % BENCH_MAP_PAGES;
    if (sweep.writes >= PAGE_BYTES && sweep.reads == 0) {
        if (page != 0) return;
        BenchMapPass pass = {};
        pass.pattern = pattern_name(sweep);
        pass.first_wrong_page = -1;
        bank.passes.push_back(pass);
        number_runs(bank);
        return;
    }
    // A sweep that reads and writes whole pages is a march element's: its
    // wrong reads go to the pass it follows, which is no bank test's.
    if (sweep.reads >= PAGE_BYTES && sweep.writes >= PAGE_BYTES && !bank.passes.empty()) {
        BenchMapPass& pass = bank.passes.back();
        add_to_pass(pass, page);
        if (!pass.marched) {
            pass.marched = true;
            number_runs(bank);
        }
        return;
    }
    bool verify = sweep.reads >= PAGE_BYTES && sweep.writes == 0 && !bank.passes.empty() &&
                  !bank.passes.back().verified;
    if (!verify) {
        bank.other_wrong += sweep.wrong;
        if (bank.passes.empty() || sweep.reads == 0) return;
        bank.check_wrong += sweep.wrong;
        bank.check_read[page] = true;
        bank.check_wrong_at[page] += sweep.wrong;
        bank.check_rose |= sweep.rose;
        bank.check_fell |= sweep.fell;
        return;
    }
    BenchMapPass& pass = bank.passes.back();
    add_to_pass(pass, page);
    if (page == BENCH_MAP_PAGES - 1) {
        pass.verified = true;
        if (pass.run > 0 && pass.pattern == RUN_PATTERNS[BENCH_PASSES_PER_RUN - 1])
            runs_read_back[b] = pass.run;
    }
}

// The bank's totals from its passes, once they are all numbered.
void add_up(BenchMapBank& bank) {
    for (size_t i = 0; i < bank.passes.size(); i++) {
        const BenchMapPass& pass = bank.passes[i];
        uint64_t wrong = 0;
        for (uint32_t w : pass.wrong) wrong += w;
        if (pass.run == 0) {
            bank.other_pass_wrong += wrong;
            continue;
        }
        bank.wrong_bytes += wrong;
        bank.wrong_bits |= pass.bits;
        bank.rose |= pass.rose;
        bank.fell |= pass.fell;
        if (pass.first_wrong_page >= 0 && bank.first_wrong_pass < 0) {
            bank.first_wrong_pass = (int)i;
            bank.first_wrong_page = (uint32_t)pass.first_wrong_page;
            bank.first_wrong_offset = pass.first_wrong_offset;
        }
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

void sweep_of_this_page() {
    if (!sweep.open || sweep.select != simcard.page_writes) {
        close_sweep();
        open_sweep();
    }
}

void compare_read(size_t at, uint16_t offset, uint8_t value) {
    if (!known[at] || value == written[at]) return;
    uint8_t diff = (uint8_t)(value ^ written[at]);
    if (!sweep.has_wrong) sweep.first_wrong_offset = offset;
    sweep.has_wrong = true;
    sweep.wrong++;
    sweep.bits |= diff;
    sweep.rose |= (uint8_t)(diff & value);
    sweep.fell |= (uint8_t)(diff & ~value);
}

void on_access(bool write, uint16_t offset, uint8_t value) {
    sweep_of_this_page();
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
    compare_read(at, offset, value);
}

// A run of cycles, as on_access of each in turn would take them: the
// writes within a run go to different offsets, and a read compares with
// what was written before the run.
void on_run(bool write, uint16_t offset, uint32_t count, const uint8_t* bytes) {
    sweep_of_this_page();
    size_t at = (size_t)sweep.page * PAGE_BYTES + offset;
    if (write) {
        if (sweep.writes == 0) sweep.first_value = bytes[0];
        if (sweep.uniform && (bytes[0] != sweep.first_value ||
                              (count > 1 && std::memcmp(bytes, bytes + 1, count - 1) != 0)))
            sweep.uniform = false;
        sweep.writes += count;
        std::memcpy(&written[at], bytes, count);
        std::memset(&known[at], 1, count);
        return;
    }
    sweep.reads += count;
    // Where every byte is the one last written, none is wrong (nor is one
    // never written).
    if (std::memcmp(&written[at], bytes, count) == 0) return;
    for (uint32_t i = 0; i < count; i++) compare_read(at + i, (uint16_t)(offset + i), bytes[i]);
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
    simcard_set_frame_access_hook(on_access, every_cycle ? nullptr : on_run);
}

void bench_frame_watch_every_cycle(bool on) { every_cycle = on; }

void bench_frame_watch_stop() {
    if (!map.watched) return;
    close_sweep();
    for (BenchMapBank& bank : map.banks) add_up(bank);
    simcard_set_frame_access_hook(nullptr);
    written = {};
    known = {};
}

const BenchErrorMap& bench_frame_watch_map() { return map; }

uint64_t bench_frame_watch_counted(const BenchMapBank& bank) {
    uint64_t wrong = bank.check_wrong;
    for (const BenchMapPass& pass : bank.passes)
        if ((pass.run > 0 && pass.run <= bank.runs_left_behind) || pass.marched)
            for (uint32_t w : pass.wrong) wrong += w;
    return wrong;
}

bool bench_frame_watch_runs_passed(const BenchMapBank& bank, int runs) {
    for (int run = 1; run <= runs; run++) {
        int verified = 0;
        for (const BenchMapPass& pass : bank.passes) {
            if (pass.run != run) continue;
            for (uint32_t w : pass.wrong)
                if (w) return false;
            verified += pass.verified;
        }
        if (verified != BENCH_PASSES_PER_RUN) return false;
    }
    return true;
}
