// The native build's inline cycles over the simulated bus: ports, single
// memory cycles and the far window. When the block under the window's
// segment has plain storage that the bus lets a caller use without it (no
// log kept, and the device sees no need for each cycle: the card decides
// that for a page), the window holds a host pointer to it,
// and each access is one host load or store and a count in a register;
// closing the window adds the counts to the block's counters. Otherwise each
// access is a full bus cycle, counted and logged as any other.
//
// Exact because nothing but the window's own accesses happens on the bus
// while it is open: no device can change the storage under it (the card does
// so only on a page select), and nobody reads the counters before the close.
// The close checks that the storage is still the block's.
//
// Where the device watches every cycle of a block whose cycles are still
// plain reads and writes of storage (the card's page under the bench's
// frame watch), the block has watched storage instead: the window's runs
// (fill, scan) work on it whole and then show the bus what they read or
// wrote, one call a run; its single accesses are full bus cycles.
#ifndef PLATFORM_PLATFORM_BENCH_INLINE_H
#define PLATFORM_PLATFORM_BENCH_INLINE_H

#include <assert.h>
#include <stdint.h>
#include <string.h>

#include "simpc/bus.h"

// Ports and memory go straight to the bus, inline, so that the drawing's
// many single cycles cost no call of their own.
inline uint8_t plat_inb(uint16_t port) { return simbus_port_read(port); }

inline void plat_outb(uint16_t port, uint8_t value) { simbus_port_write(port, value); }

inline uint8_t plat_peek(uint16_t seg, uint16_t off) {
    return simbus_mem_read(((uint32_t)seg << 4) + off);
}

inline void plat_poke(uint16_t seg, uint16_t off, uint8_t value) {
    simbus_mem_write(((uint32_t)seg << 4) + off, value);
}

// An access of a window without storage: a full bus cycle. Out of line, so
// that a loop over storage stays a few instructions.
uint8_t plat_far_peek_cycle(uint16_t seg, uint16_t off);
void plat_far_poke_cycle(uint16_t seg, uint16_t off, uint8_t value);

struct PlatFarWindow {
    uint16_t seg;
    uint32_t block;
    // Volatile, so that every access stays one host load or store.
    const volatile uint8_t* read_storage;
    volatile uint8_t* write_storage;
    uint32_t reads, writes;  // accesses made on the storage, not yet counted
    uint8_t* watched;        // without plain storage: the block's watched storage
};

// Always inline: clang at -O1 (the sanitizer tree) would otherwise make a
// call of every byte of the bank tests.
[[gnu::always_inline]] inline PlatFarWindow plat_far_open(uint16_t seg) {
    uint32_t linear = (uint32_t)seg << 4;
    PlatFarWindow w = {seg, linear >> SIM_BLOCK_SHIFT, nullptr, nullptr, 0, 0, nullptr};
    if (linear & (SIM_BLOCK_SIZE - 1)) return w;  // not a block of its own
    w.read_storage = simbus_plain_read_storage(w.block);
    w.write_storage = simbus_plain_write_storage(w.block);
    if (!w.read_storage && !w.write_storage) w.watched = simbus_watched_storage(w.block);
    return w;
}

// A window spans one 16 KB page, so an offset within it stays within the
// storage of the block it starts.
[[gnu::always_inline]] inline uint8_t plat_far_peek(PlatFarWindow* w, uint16_t off) {
    assert(off < SIM_BLOCK_SIZE);
    if (w->read_storage) {
        w->reads++;
        return w->read_storage[off];
    }
    return plat_far_peek_cycle(w->seg, off);
}

[[gnu::always_inline]] inline void plat_far_poke(PlatFarWindow* w, uint16_t off, uint8_t value) {
    assert(off < SIM_BLOCK_SIZE);
    if (w->write_storage) {
        w->writes++;
        w->write_storage[off] = value;
        return;
    }
    plat_far_poke_cycle(w->seg, off, value);
}

[[gnu::always_inline]] inline void plat_far_close(PlatFarWindow* w) {
    if (w->reads || w->writes)
        simbus_count_plain(w->block, (const uint8_t*)w->read_storage,
                           (const uint8_t*)w->write_storage, w->reads, w->writes);
}

// The runs of a window, the plain loops of single accesses (the DOS build
// has string instructions and unrolled loads for them); on watched storage
// the same accesses made whole and then shown to the bus.
[[gnu::always_inline]] inline void plat_far_fill(PlatFarWindow* w, uint16_t off, uint16_t count,
                                                 uint8_t value) {
    if (w->watched) {
        memset(w->watched + off, value, count);
        simbus_watched_run(w->block, w->watched, true, off, count);
        return;
    }
    for (unsigned o = off; o < (unsigned)off + count; o++) plat_far_poke(w, (uint16_t)o, value);
}

// Four bytes a turn: within four bytes from a multiple of 4 the offsets,
// and so the bytes, differ in bits 0 and 1 only.
[[gnu::always_inline]] inline void plat_far_fill_xor(PlatFarWindow* w, uint16_t block,
                                                     uint8_t key) {
    if (w->watched) {
        for (unsigned i = 0; i < 256; i++) w->watched[block + i] = (uint8_t)(i ^ key);
        simbus_watched_run(w->block, w->watched, true, block, 256);
        return;
    }
    for (unsigned step = 0; step < 256; step += 4) {
        unsigned off = block + step;
        uint8_t first = (uint8_t)((uint8_t)off ^ key);
#pragma GCC unroll 4
        for (unsigned i = 0; i < 4; i++)
            plat_far_poke(w, (uint16_t)(off + i), (uint8_t)(first ^ i));
    }
}

// The loads a scan of watched storage made, from `from` to the first wrong
// byte at `off` (or to `end`), shown to the bus; the scan's result.
[[gnu::always_inline]] inline uint16_t plat_far_scanned(PlatFarWindow* w, uint16_t from,
                                                        uint16_t off, uint16_t end, uint8_t* got) {
    uint16_t loads = (uint16_t)(off - from + (off < end));
    if (off < end) *got = w->watched[off];
    simbus_watched_run(w->block, w->watched, false, from, loads);
    return off;
}

[[gnu::always_inline]] inline uint16_t plat_far_scan(PlatFarWindow* w, uint16_t off, uint16_t end,
                                                     uint8_t want, uint8_t* got) {
    if (w->watched) {
        uint16_t from = off;
        while (off < end && w->watched[off] == want) off++;
        return plat_far_scanned(w, from, off, end, got);
    }
    for (; off < end; off++) {
        uint8_t b = plat_far_peek(w, off);
        if (b != want) {
            *got = b;
            return off;
        }
    }
    return end;
}

[[gnu::always_inline]] inline uint16_t plat_far_scan_xor(PlatFarWindow* w, uint16_t off,
                                                         uint16_t end, uint8_t key, uint8_t* got) {
    if (w->watched) {
        uint16_t from = off;
        while (off < end && w->watched[off] == (uint8_t)((uint8_t)off ^ key)) off++;
        return plat_far_scanned(w, from, off, end, got);
    }
    for (; off < end && (off & 3); off++) {
        uint8_t b = plat_far_peek(w, off);
        if (b != (uint8_t)((uint8_t)off ^ key)) {
            *got = b;
            return off;
        }
    }
    for (; off < end; off += 4) {
        uint8_t first = (uint8_t)((uint8_t)off ^ key);
#pragma GCC unroll 4
        for (unsigned i = 0; i < 4; i++) {
            uint8_t b = plat_far_peek(w, (uint16_t)(off + i));
            if (b != (uint8_t)(first ^ i)) {
                *got = b;
                return (uint16_t)(off + i);
            }
        }
    }
    return end;
}

#endif
