// The bank tests: all 32 pages of a bank are written before the first is
// read back, so a write that lands elsewhere is caught where it landed.
#include "memtest/bank_tests.h"

#include "card/card.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/keyboard.h"
#include "memtest/test_state.h"
#include "platform/libc.h"
#include "platform/platform.h"
#include "view/progress.h"

const uint8_t PATTERNS[PATTERN_COUNT] = {0x00, 0xFF, 0x55, 0xAA};

enum { PROGRESS_EVERY = 4 };

uint8_t test_addr_data_byte(uint16_t page, uint16_t off) {
    return (uint8_t)(off ^ page ^ (off >> 8));
}

// What a pass writes: one byte everywhere, or the address-XOR-data byte.
struct PassKind {
    int addr_data;
    uint8_t pattern;
};

enum { BYTES_PER_KEY = 256 };

// Within 256 bytes that start at a multiple of 256 the address-XOR-data
// byte is the low byte of the offset XOR one key: the healthy loops are the
// platform's runs of a far window (plat_far_fill_xor, plat_far_scan_xor),
// since on the 8-bit bus the CPU time spent per byte decides whether the
// bus or the CPU is the bottleneck. Each page loop is a function of its own
// that opens and closes its far window, so that its values and the window
// stay in registers; the page select before it and the progress and key
// poll after it are outside the window, which allows no other bus cycle.
static uint8_t addr_data_key(uint16_t page, unsigned block) {
    return test_addr_data_byte(page, (uint16_t)block);
}

[[gnu::noinline]] static void write_fill(uint16_t seg, uint8_t value) {
    PlatFarWindow frame = plat_far_open(seg);
    plat_far_fill(&frame, 0, PAGE_SIZE, value);
    plat_far_close(&frame);
}

[[gnu::noinline]] static void write_addr_data(uint16_t seg, uint16_t page) {
    PlatFarWindow frame = plat_far_open(seg);
    for (unsigned block = 0; block < PAGE_SIZE; block += BYTES_PER_KEY)
        plat_far_fill_xor(&frame, (uint16_t)block, addr_data_key(page, block));
    plat_far_close(&frame);
}

static void write_page(const PassKind* kind, uint16_t seg, uint16_t page) {
    if (kind->addr_data)
        write_addr_data(seg, page);
    else
        write_fill(seg, kind->pattern);
}

// The page under verification and the wrong bytes found in it so far.
struct VerifyRun {
    uint16_t seg;
    const PassKind* kind;
    uint16_t bank;
    uint16_t page;
    int32_t errors;
};

// The later wrong bytes of a faulty page, from `off` on, in the same order
// as the healthy loops read them; each loop gathers them for the fault
// record (fault_gather, fault_place) and returns their number, the run in
// *seen and its offsets in *where. Only a wrong byte costs more than the
// healthy loops' compare.
[[gnu::noinline]] static int32_t gather_fill(uint16_t seg, unsigned off, uint8_t want,
                                             FaultGather* seen, FaultPlaces* where) {
    PlatFarWindow frame = plat_far_open(seg);
    uint16_t errors = 0;  // a page's later bytes are fewer than 16384
    FaultGather masks = FAULT_GATHER_NONE;
    FaultPlaces places = FAULT_PLACES_NONE;
    for (; off < PAGE_SIZE; off++) {
        uint8_t read = plat_far_peek(&frame, (uint16_t)off);
        if (read != want) {
            errors++;
            masks = fault_gather(masks, read, want);
            places = fault_place(places, off);
        }
    }
    plat_far_close(&frame);
    *seen = masks;
    *where = places;
    return errors;
}

[[gnu::noinline]] static int32_t gather_addr_data(uint16_t seg, unsigned off, uint16_t page,
                                                  FaultGather* seen, FaultPlaces* where) {
    PlatFarWindow frame = plat_far_open(seg);
    uint16_t errors = 0;  // a page's later bytes are fewer than 16384
    FaultGather masks = FAULT_GATHER_NONE;
    FaultPlaces places = FAULT_PLACES_NONE;
    while (off < PAGE_SIZE) {
        uint8_t key = addr_data_key(page, off & ~(BYTES_PER_KEY - 1u));
        do {
            uint8_t want = (uint8_t)((uint8_t)off ^ key);
            uint8_t read = plat_far_peek(&frame, (uint16_t)off);
            if (read != want) {
                errors++;
                masks = fault_gather(masks, read, want);
                places = fault_place(places, off);
            }
            off++;
        } while (off % BYTES_PER_KEY);
    }
    plat_far_close(&frame);
    *seen = masks;
    *where = places;
    return errors;
}

// The rest of a page from its first wrong byte on, which `got` holds: that
// byte goes to the fault record in full, the later ones are gathered and
// handed to the record once, at the end of the page. No bus cycle comes
// between the window that found the first wrong byte and the one that
// reads on.
[[gnu::noinline]] static void scan_faulty_page(VerifyRun* run, unsigned off, uint8_t got) {
    const PassKind* kind = run->kind;
    uint8_t want = kind->addr_data ? test_addr_data_byte(run->page, (uint16_t)off) : kind->pattern;
    fault_note(run->bank, run->page, (uint16_t)off, want, got);
    FaultGather seen = FAULT_GATHER_NONE;
    FaultPlaces where = FAULT_PLACES_NONE;
    int32_t later = kind->addr_data ? gather_addr_data(run->seg, off + 1, run->page, &seen, &where)
                                    : gather_fill(run->seg, off + 1, kind->pattern, &seen, &where);
    run->errors += 1 + later;
    if (later) fault_widen(run->bank, seen, where);
    evidence_page(run->bank, 1 + later);
}

// The verify loops only read and compare, so that their values stay in
// registers: each returns PAGE_OK when every byte was right, else the
// offset of the first wrong byte times 256 plus the byte it read.
enum : uint32_t { PAGE_OK = 0xFFFFFFFFu };

static uint32_t first_wrong(unsigned off, uint8_t got) { return (uint32_t)off << 8 | got; }

[[gnu::noinline]] static uint32_t verify_fill(uint16_t seg, uint8_t want) {
    PlatFarWindow frame = plat_far_open(seg);
    uint8_t got = 0;
    uint16_t off = plat_far_scan(&frame, 0, PAGE_SIZE, want, &got);
    plat_far_close(&frame);
    return off == PAGE_SIZE ? PAGE_OK : first_wrong(off, got);
}

// One run of 256 bytes that share a key, in a window of its own: a
// function apart, so that on DOS its values stay in registers.
[[gnu::noinline]] static uint32_t verify_addr_data_block(uint16_t seg, unsigned block,
                                                         uint8_t key) {
    PlatFarWindow frame = plat_far_open(seg);
    uint8_t got = 0;
    unsigned end = block + BYTES_PER_KEY;
    uint16_t off = plat_far_scan_xor(&frame, (uint16_t)block, (uint16_t)end, key, &got);
    plat_far_close(&frame);
    return off == end ? PAGE_OK : first_wrong(off, got);
}

static uint32_t verify_addr_data(uint16_t seg, uint16_t page) {
    for (unsigned block = 0; block < PAGE_SIZE; block += BYTES_PER_KEY) {
        uint32_t wrong = verify_addr_data_block(seg, block, addr_data_key(page, block));
        if (wrong != PAGE_OK) return wrong;
    }
    return PAGE_OK;
}

static int32_t verify_page(const PassKind* kind, uint16_t seg, int16_t bank, uint16_t page) {
    VerifyRun run = {seg, kind, (uint16_t)bank, page, 0};
    uint32_t wrong =
        kind->addr_data ? verify_addr_data(seg, page) : verify_fill(seg, kind->pattern);
    if (wrong != PAGE_OK) scan_faulty_page(&run, wrong >> 8, (uint8_t)wrong);
    return run.errors;
}

// After each page: count the step, refresh the panel every fourth step,
// poll the keyboard. Returns 1 when ESC was pressed.
static int page_done(int16_t* step, int16_t run, int16_t runs, int16_t bank, const char* label,
                     PassPhase phase) {
    (*step)++;
    steps_done++;
    if (*step % PROGRESS_EVERY == 0)
        view_show_progress(run, runs, bank, label, phase,
                           (int16_t)((*step * 100) / STEPS_PER_TEST));
    return key_check_abort();
}

static int32_t run_pass(const PassKind* kind, const char* label, int16_t bank, int16_t run,
                        int16_t runs) {
    uint16_t seg = card_info.frame_seg;
    uint16_t first = (uint16_t)(bank * BANK_PAGES);
    int32_t errors = 0;
    int16_t step = 0;
    for (uint16_t page = first; page < first + BANK_PAGES; page++) {
        card_select_page((uint8_t)page);
        write_page(kind, seg, page);
        if (page_done(&step, run, runs, bank, label, PHASE_WRITE)) return -1;
    }
    for (uint16_t page = first; page < first + BANK_PAGES; page++) {
        card_select_page((uint8_t)page);
        errors += verify_page(kind, seg, bank, page);
        if (page_done(&step, run, runs, bank, label, PHASE_READ)) return -1;
    }
    return errors;
}

int32_t test_pattern_bank(int16_t bank, uint8_t pattern, int16_t run, int16_t runs) {
    char label[8];
    sprintf(label, "0x%02X", pattern);
    PassKind kind = {0, pattern};
    return run_pass(&kind, label, bank, run, runs);
}

int32_t test_addr_data_bank(int16_t bank, int16_t run, int16_t runs) {
    PassKind kind = {1, 0};
    return run_pass(&kind, "addr^data", bank, run, runs);
}
