// The march's page loops. A shape's loop is made by the compiler from the
// shape (a template: its ops unrolled, the two bytes in registers), runs
// until its first wrong read and says where that was; the loop of any
// element reads the op list and takes the rest of that page from there on,
// noting every wrong read. On DOS a lone write and a lone read going up are
// the platform's runs of the bank tests (a string store, an unrolled scan).
// No other bus cycle comes between the window that found a wrong read and
// the one that goes on from it.
#include "memtest/march_loops.h"

#include "memtest/thorough_record.h"
#include "platform/platform.h"

// A shape: its op count, the ops that write (bit i for op i), the ops whose
// byte is the complement of op 0's, and its direction.
struct MarchShape {
    uint8_t op_count;
    uint16_t writes;
    uint16_t flips;
    uint8_t descending;
};

static MarchShape shape_of(const MarchElement* e) {
    MarchShape s = {e->op_count, 0, 0, e->descending};
    for (int i = 0; i < e->op_count; i++) {
        if (e->ops[i].kind == MARCH_WRITE) s.writes |= (uint16_t)(1u << i);
        if (e->ops[i].inverted != e->ops[0].inverted) s.flips |= (uint16_t)(1u << i);
    }
    return s;
}

[[gnu::noinline]] static void note_wrong(const MarchAt* at, uint16_t bank, uint16_t page,
                                         uint16_t off, uint8_t want, uint8_t got) {
    ThoroughFinding& f = thorough.found[bank];
    f.errors++;
    f.bad_bits |= (uint8_t)(want ^ got);
    if (f.valid) return;
    f.valid = 1;
    f.page = page;
    f.offset = off;
    f.expected = want;
    f.read = got;
    f.element = at->element;
    f.after_pause = at->after_pause;
}

// A shape's loop stops at its first wrong read: its offset, op and byte,
// or PAGE_OK when every read was right.
enum : uint32_t { PAGE_OK = 0xFFFFFFFFu };

static uint32_t stop_at(uint16_t off, int op, uint8_t got) {
    return (uint32_t)off << 16 | (uint32_t)op << 8 | got;
}

template <int I, int N, unsigned WRITES, unsigned FLIPS>
[[gnu::always_inline]] static inline bool shape_ops(PlatFarWindow* w, uint16_t off, uint8_t first,
                                                    uint8_t other, uint32_t* stop) {
    if constexpr (I == N) {
        return true;
    } else {
        uint8_t value = (FLIPS >> I) & 1 ? other : first;
        if constexpr ((WRITES >> I) & 1) {
            plat_far_poke(w, off, value);
        } else {
            uint8_t got = plat_far_peek(w, off);
            if (__builtin_expect(got != value, 0)) {
                *stop = stop_at(off, I, got);
                return false;
            }
        }
        return shape_ops<I + 1, N, WRITES, FLIPS>(w, off, first, other, stop);
    }
}

template <int N, unsigned WRITES, unsigned FLIPS, bool DOWN>
[[gnu::noinline]] static uint32_t shape_page(uint16_t seg, uint8_t first) {
    PlatFarWindow w = plat_far_open(seg);
    uint8_t other = (uint8_t)~first;
    uint32_t stop = PAGE_OK;
    for (unsigned n = 0; n < PAGE_SIZE; n++) {
        uint16_t off = (uint16_t)(DOWN ? PAGE_SIZE - 1 - n : n);
        if (!shape_ops<0, N, WRITES, FLIPS>(&w, off, first, other, &stop)) break;
    }
    plat_far_close(&w);
    return stop;
}

// A lone write going up: the bank tests' fill.
[[gnu::noinline]] static uint32_t fill_page(uint16_t seg, uint8_t first) {
    PlatFarWindow w = plat_far_open(seg);
    plat_far_fill(&w, 0, PAGE_SIZE, first);
    plat_far_close(&w);
    return PAGE_OK;
}

// A lone read going up: the bank tests' scan.
[[gnu::noinline]] static uint32_t scan_page(uint16_t seg, uint8_t first) {
    PlatFarWindow w = plat_far_open(seg);
    uint8_t got = 0;
    uint16_t off = plat_far_scan(&w, 0, PAGE_SIZE, first, &got);
    plat_far_close(&w);
    return off == PAGE_SIZE ? PAGE_OK : stop_at(off, 0, got);
}

struct MarchLoop {
    MarchShape shape;
    uint32_t (*page)(uint16_t seg, uint8_t first);
};

// The shapes of the march's elements: up(w); up(r,w,r,w~); up(r,r,w,r,w~)
// and down; down(r,r,w,r,w~,r~); up(r); and between the bits of a byte
// up(w,w,r,r,w~,r~,w~,r~,r~,w,r), where ~ is the first's complement.
static const MarchLoop LOOPS[] = {
    {{1, 0x001, 0x000, 0}, fill_page},
    {{4, 0x00A, 0x008, 0}, shape_page<4, 0x00A, 0x008, false>},
    {{5, 0x014, 0x010, 0}, shape_page<5, 0x014, 0x010, false>},
    {{5, 0x014, 0x010, 1}, shape_page<5, 0x014, 0x010, true>},
    {{6, 0x014, 0x030, 1}, shape_page<6, 0x014, 0x030, true>},
    {{1, 0x000, 0x000, 0}, scan_page},
    {{11, 0x253, 0x1F0, 0}, shape_page<11, 0x253, 0x1F0, false>},
};

static const MarchLoop* loop_of(const MarchElement* e) {
    MarchShape s = shape_of(e);
    for (const MarchLoop& loop : LOOPS)
        if (loop.shape.op_count == s.op_count && loop.shape.writes == s.writes &&
            loop.shape.flips == s.flips && loop.shape.descending == s.descending)
            return &loop;
    return nullptr;
}

int march_has_own_loop(const MarchElement* e) { return loop_of(e) != nullptr; }

// Any element's ops on the page from op `op` of the byte at `off` on; the
// wrong reads, each noted.
[[gnu::noinline]] static int32_t any_element(uint16_t seg, const MarchElement* e, uint8_t first,
                                             unsigned n, int op, const MarchAt* at, uint16_t bank,
                                             uint16_t page) {
    PlatFarWindow w = plat_far_open(seg);
    uint8_t other = (uint8_t)~first;
    int32_t wrong = 0;
    for (; n < PAGE_SIZE; n++, op = 0) {
        uint16_t off = (uint16_t)(e->descending ? PAGE_SIZE - 1 - n : n);
        for (; op < e->op_count; op++) {
            const MarchOp& o = e->ops[op];
            uint8_t value = o.inverted != e->ops[0].inverted ? other : first;
            if (o.kind == MARCH_WRITE) {
                plat_far_poke(&w, off, value);
                continue;
            }
            uint8_t got = plat_far_peek(&w, off);
            if (got != value) {
                note_wrong(at, bank, page, off, value, got);
                wrong++;
            }
        }
    }
    plat_far_close(&w);
    return wrong;
}

int32_t march_page(uint16_t seg, const MarchElement* e, uint8_t first, const MarchAt* at,
                   uint16_t bank, uint16_t page) {
    const MarchLoop* loop = loop_of(e);
    if (!loop) return any_element(seg, e, first, 0, 0, at, bank, page);
    uint32_t stop = loop->page(seg, first);
    if (stop == PAGE_OK) return 0;
    uint16_t off = (uint16_t)(stop >> 16);
    int op = (int)(stop >> 8 & 0xFF);
    uint8_t other = (uint8_t)~first, got = (uint8_t)stop;
    note_wrong(at, bank, page, off, e->ops[op].inverted != e->ops[0].inverted ? other : first, got);
    unsigned n = e->descending ? PAGE_SIZE - 1u - off : off;
    return 1 + any_element(seg, e, first, n, op + 1, at, bank, page);
}
