// FARRUNS.EXE: the DOS build's runs of a far window (string instructions
// and unrolled scans, platform/dos) against plain loops of single bytes, on
// 16 KB of the program's data segment standing in for a page of the frame: fills
// and XOR fills of whole and partial runs, and scans from every start and
// to every end around the unrolled groups, with a wrong byte at each place
// of a group. Prints the number of cases, or the first that disagrees.
#include "app/app.h"
#include "platform/dos/segments.h"
#include "platform/libc.h"
#include "platform/platform.h"

enum : uint16_t { PAGE = 0x4000, BLOCK = 256 };

// The page: 16 KB of the program's own data segment, reached through a
// segment of its own as the frame is (the bench knows no allocation calls).
alignas(16) static uint8_t page_memory[PAGE];

static uint16_t seg;
static long cases;

static uint8_t xor_byte(unsigned off, uint8_t key) { return (uint8_t)((uint8_t)off ^ key); }

// The scan as a plain loop of single loads: the first offset in [off, end)
// whose byte is not the expected one (`want`, or with `xor_key` the
// offset's low byte XOR want), or end.
static uint16_t plain_scan(uint16_t off, uint16_t end, uint8_t want, int xor_key, uint8_t* got) {
    for (; off < end; off++) {
        uint8_t b = plat_peek(seg, off);
        if (b != (xor_key ? xor_byte(off, want) : want)) {
            *got = b;
            return off;
        }
    }
    return end;
}

static int check_scan(uint16_t off, uint16_t end, uint8_t want, int xor_key) {
    cases++;
    uint8_t got = 0, plain_got = 0;
    PlatFarWindow w = plat_far_open(seg);
    uint16_t at = xor_key ? plat_far_scan_xor(&w, off, end, want, &got)
                          : plat_far_scan(&w, off, end, want, &got);
    plat_far_close(&w);
    uint16_t plain = plain_scan(off, end, want, xor_key, &plain_got);
    if (at == plain && (at == end || got == plain_got)) return 1;
    printf("FARRUNS: %s scan from %u to %u found %u (byte %02X), plain loop %u (byte %02X)\n",
           xor_key ? "XOR" : "fill", off, end, at, got, plain, plain_got);
    return 0;
}

// Every byte of [off, end) as a fill of `value` (or its XOR run) left it.
static int check_bytes(uint16_t off, uint16_t end, uint8_t value, int xor_key, const char* what) {
    cases++;
    uint8_t got;
    uint16_t at = plain_scan(off, end, value, xor_key, &got);
    if (at == end) return 1;
    printf("FARRUNS: %s left %02X at %u\n", what, got, at);
    return 0;
}

// Starts and ends around the groups of 16 and 64 bytes, and the page's ends.
static const uint16_t EDGES[] = {0, 1, 2, 15, 16, 17, 31, 32, 63, 64, 65, 127, 128, 255, 256};

static int fill_cases(void) {
    PlatFarWindow w = plat_far_open(seg);
    plat_far_fill(&w, 0, PAGE, 0x5A);
    plat_far_close(&w);
    if (!check_bytes(0, PAGE, 0x5A, 0, "a whole fill")) return 0;
    w = plat_far_open(seg);
    plat_far_fill(&w, 5, 37, 0xA5);
    plat_far_close(&w);
    if (!check_bytes(0, 5, 0x5A, 0, "a partial fill before it") ||
        !check_bytes(5, 42, 0xA5, 0, "a partial fill") ||
        !check_bytes(42, PAGE, 0x5A, 0, "a partial fill after it"))
        return 0;
    w = plat_far_open(seg);
    plat_far_fill(&w, 0, PAGE, 0x5A);
    plat_far_close(&w);
    for (uint16_t a : EDGES)
        for (uint16_t b : EDGES)
            if (a <= b && !check_scan(a, b, 0x5A, 0)) return 0;
    if (!check_scan(0, PAGE, 0x5A, 0) || !check_scan(PAGE - 1, PAGE, 0x5A, 0)) return 0;
    // A wrong byte at each place of the first groups, in the middle and at
    // the page's end, scanned for from before it, from it and after it.
    for (unsigned p = 0; p < PAGE; p += (p < 80 || p > PAGE - 80) ? 1 : 997) {
        plat_poke(seg, (uint16_t)p, (uint8_t)(0x5A ^ (1 << (p & 7))));
        uint16_t from[] = {0, (uint16_t)(p & ~15u), (uint16_t)p, (uint16_t)(p + 1)};
        for (uint16_t f : from)
            if (!check_scan(f, PAGE, 0x5A, 0) || !check_scan(f, (uint16_t)(p + 1), 0x5A, 0))
                return 0;
        plat_poke(seg, (uint16_t)p, 0x5A);
    }
    return 1;
}

static int xor_cases(void) {
    PlatFarWindow w = plat_far_open(seg);
    for (unsigned block = 0; block < PAGE; block += BLOCK)
        plat_far_fill_xor(&w, (uint16_t)block, (uint8_t)(block >> 8 ^ 0x37));
    plat_far_close(&w);
    for (unsigned block = 0; block < PAGE; block += BLOCK)
        if (!check_bytes((uint16_t)block, (uint16_t)(block + BLOCK), (uint8_t)(block >> 8 ^ 0x37),
                         1, "an XOR fill"))
            return 0;
    // Every key, in one block.
    for (unsigned key = 0; key < 256; key++) {
        w = plat_far_open(seg);
        plat_far_fill_xor(&w, BLOCK, (uint8_t)key);
        plat_far_close(&w);
        if (!check_bytes(BLOCK, 2 * BLOCK, (uint8_t)key, 1, "an XOR fill of each key") ||
            !check_scan(BLOCK, 2 * BLOCK, (uint8_t)key, 1))
            return 0;
    }
    const uint8_t key = 0xFF;
    for (uint16_t a : EDGES)
        for (uint16_t b : EDGES)
            if (a <= b && (b & 3) == 0 && !check_scan(BLOCK + a, BLOCK + b, key, 1)) return 0;
    // A wrong byte at each place of the block.
    for (unsigned p = BLOCK; p < 2 * BLOCK; p++) {
        uint8_t right = xor_byte(p, key);
        plat_poke(seg, (uint16_t)p, (uint8_t)(right ^ (0x80 >> (p & 7))));
        uint16_t from[] = {BLOCK, (uint16_t)(p & ~63u), (uint16_t)p, (uint16_t)(p + 1)};
        for (uint16_t f : from)
            if (f <= 2 * BLOCK && !check_scan(f, 2 * BLOCK, key, 1)) return 0;
        plat_poke(seg, (uint16_t)p, right);
    }
    return 1;
}

int app_main(int, char**) {
    seg = dos_segment_of(page_memory);
    if (!fill_cases() || !xor_cases()) return 1;
    printf("FARRUNS: %ld cases agree.\n", cases);
    return 0;
}
