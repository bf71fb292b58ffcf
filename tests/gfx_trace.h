// Reads the bus log of drawing code back as what it did to the screen: each
// video memory write with the Set/Reset colour and Bit Mask in force and
// whether a latch read of the same byte came just before it. Works on the
// cycles alone, so it needs no VGA on the bus.
#ifndef TESTS_GFX_TRACE_H
#define TESTS_GFX_TRACE_H

#include <cstdint>
#include <vector>

#include "simpc/bus.h"

enum : uint32_t { TRACE_VRAM = 0xA0000, TRACE_VRAM_END = 0xAFFFF };
enum : uint16_t { TRACE_GC_INDEX = 0x3CE, TRACE_GC_DATA = 0x3CF };
enum { TRACE_W = 640, TRACE_H = 480, TRACE_UNTOUCHED = 0xFF };

struct PaintOp {
    uint16_t offset;  // from A000:0000
    uint8_t colour;   // Set/Reset at the time of the write
    uint8_t mask;     // Bit Mask at the time of the write
    bool latched;     // the byte was read just before
    bool operator==(const PaintOp& o) const {
        return offset == o.offset && colour == o.colour && mask == o.mask && latched == o.latched;
    }
};

struct GcWrite {
    uint8_t index, value;
    bool operator==(const GcWrite& o) const { return index == o.index && value == o.value; }
};

struct GfxTrace {
    std::vector<PaintOp> paints;
    std::vector<GcWrite> gc_writes;  // graphics controller writes, in order
    int vram_reads = 0;
    int stray_reads = 0;     // reads of video memory not followed by a write there
    int other_ports = 0;     // port cycles other than 3CEh/3CFh
    int nonzero_writes = 0;  // video memory writes of a value other than 0
};

inline bool trace_is_vram(uint32_t addr) { return addr >= TRACE_VRAM && addr <= TRACE_VRAM_END; }

inline GfxTrace trace_decode(const std::vector<SimCycle>& log) {
    GfxTrace t;
    uint8_t gc[16] = {};
    uint8_t index = 0;
    int pending_read = -1;
    for (const SimCycle& c : log) {
        switch (c.kind) {
            case SIM_PORT_WRITE:
                if (c.addr == TRACE_GC_INDEX) {
                    index = c.value;
                } else if (c.addr == TRACE_GC_DATA) {
                    gc[index & 15] = c.value;
                    t.gc_writes.push_back({index, c.value});
                } else {
                    t.other_ports++;
                }
                break;
            case SIM_PORT_READ:
                t.other_ports++;
                break;
            case SIM_MEM_READ:
                if (!trace_is_vram(c.addr)) break;  // the font, for instance
                if (pending_read >= 0) t.stray_reads++;
                pending_read = (int)(c.addr - TRACE_VRAM);
                t.vram_reads++;
                break;
            case SIM_MEM_WRITE: {
                if (!trace_is_vram(c.addr)) break;
                uint16_t off = (uint16_t)(c.addr - TRACE_VRAM);
                if (c.value != 0) t.nonzero_writes++;
                if (pending_read >= 0 && pending_read != off) t.stray_reads++;
                t.paints.push_back({off, gc[0x00], gc[0x08], pending_read == off});
                pending_read = -1;
                break;
            }
        }
    }
    if (pending_read >= 0) t.stray_reads++;
    return t;
}

// The screen as the paints leave it, one colour index per pixel, row by row;
// TRACE_UNTOUCHED where nothing was painted. Bits outside the mask of a
// write without a latch read would take stale latch contents: such a write
// marks its whole byte with `stale`, so a test sees it.
inline std::vector<uint8_t> trace_canvas(const std::vector<PaintOp>& paints, uint8_t stale = 0xEE) {
    std::vector<uint8_t> px(TRACE_W * TRACE_H, TRACE_UNTOUCHED);
    for (const PaintOp& p : paints) {
        if (p.offset >= TRACE_W * TRACE_H / 8) continue;
        int y = p.offset / 80, x0 = (p.offset % 80) * 8;
        for (int b = 0; b < 8; b++) {
            uint8_t& dst = px[y * TRACE_W + x0 + b];
            if (p.mask & (0x80 >> b))
                dst = p.colour;
            else if (!p.latched)
                dst = stale;
        }
    }
    return px;
}

struct Pixel {
    int x, y;
    bool operator==(const Pixel& o) const { return x == o.x && y == o.y; }
    bool operator<(const Pixel& o) const { return y != o.y ? y < o.y : x < o.x; }
};

// The painted pixels of a canvas, top to bottom and left to right.
inline std::vector<Pixel> trace_painted(const std::vector<uint8_t>& px) {
    std::vector<Pixel> out;
    for (int y = 0; y < TRACE_H; y++)
        for (int x = 0; x < TRACE_W; x++)
            if (px[y * TRACE_W + x] != TRACE_UNTOUCHED) out.push_back({x, y});
    return out;
}

#endif
