// The ISA bus of the simulated PC: dispatches port and memory cycles to the
// devices that claim them, counts every cycle and can log them.
#ifndef SIMPC_BUS_H
#define SIMPC_BUS_H

#include <cstddef>
#include <cstdint>
#include <vector>

typedef uint8_t (*SimPortRead)(void* ctx, uint16_t port);
typedef void (*SimPortWrite)(void* ctx, uint16_t port, uint8_t value);
typedef uint8_t (*SimMemRead)(void* ctx, uint32_t addr);
typedef void (*SimMemWrite)(void* ctx, uint32_t addr, uint8_t value);
// `count` writes of `value` at addr, addr + 1, ..., all inside one block.
typedef void (*SimMemWriteRun)(void* ctx, uint32_t addr, uint32_t count, uint8_t value);
// A run of `count` reads (or writes) at addr, addr + 1, ..., all inside one
// block, made on the block's watched storage: `bytes` are the bytes that
// crossed the bus, in order.
typedef void (*SimMemRunSeen)(void* ctx, bool write, uint32_t addr, uint32_t count,
                              const uint8_t* bytes);

enum SimCycleKind : uint8_t { SIM_PORT_READ, SIM_PORT_WRITE, SIM_MEM_READ, SIM_MEM_WRITE };

struct SimCycle {
    SimCycleKind kind;
    uint32_t addr;  // port number, or linear memory address
    uint8_t value;  // the byte that crossed the bus
    bool operator==(const SimCycle& o) const {
        return kind == o.kind && addr == o.addr && value == o.value;
    }
};

enum {
    SIM_MEM_SIZE = 1 << 20,
    SIM_BLOCK_SHIFT = 14,  // memory is claimed in 16 KB blocks
    SIM_BLOCK_SIZE = 1 << SIM_BLOCK_SHIFT,
    SIM_BLOCKS = SIM_MEM_SIZE >> SIM_BLOCK_SHIFT,
    SIM_PORTS = 65536,
    SIM_MAX_PORT_DEVICES = 32  // handler pairs; a device may give each port its own
};

// Sees each logged cycle in place of the log, for a caller that folds a
// long run's cycles as they come instead of keeping them.
typedef void (*SimCycleSink)(void* ctx, const SimCycle& cycle);

struct SimPortDevice {
    SimPortRead read;
    SimPortWrite write;
    void* ctx;
};

struct SimMemBlock {
    SimMemRead read;
    SimMemWrite write;
    void* ctx;
    // When set, plain storage behind the block: reads and writes go there
    // without a call. A device clears them whenever it needs to see cycles.
    uint8_t* direct_read;
    uint8_t* direct_write;
    // The storage the inline cycles use: the direct storage while no log is
    // kept, else none, so that a logged cycle always takes the out-of-line
    // path and the inline one never has to look at the log.
    uint8_t* unlogged_read;
    uint8_t* unlogged_write;
    // The same for the handlers of a block without direct storage: called
    // straight from the inline cycles while no log is kept.
    SimMemRead unlogged_read_call;
    SimMemWrite unlogged_write_call;
    // A device's handler for a run of writes of one byte, when it has one:
    // it must leave what the same writes one by one through `write` leave.
    SimMemWriteRun write_run;
    // Storage that a run of accesses may read and write in place of the
    // handlers' cycles while the device wants to see each cycle: the run
    // tells the device afterwards (`run_seen`) what it read or wrote there,
    // which must leave the device as the same cycles one by one through the
    // handlers would. `unlogged_watched` is it while no log is kept.
    uint8_t* watched;
    SimMemRunSeen run_seen;
    uint8_t* unlogged_watched;
};

// The number of bus cycles of any kind so far. It is the sum of the port
// and memory counters, worked out when read: the memory cycles, which are
// most of them, then cost one counter each instead of two.
// It cannot be copied, so that `auto before = simbus.cycles` does not keep a
// live view where a snapshot was meant: take it as a uint64_t.
struct SimCycleTotal {
    SimCycleTotal() = default;
    SimCycleTotal(const SimCycleTotal&) = delete;
    SimCycleTotal& operator=(const SimCycleTotal&) = delete;
    operator uint64_t() const;
};

struct SimBus {
    uint8_t port_owner[SIM_PORTS];  // 0: nobody, else index into port_devices
    SimPortDevice port_devices[SIM_MAX_PORT_DEVICES];
    int port_device_count;
    SimMemBlock blocks[SIM_BLOCKS];

    uint64_t port_reads[SIM_PORTS];
    uint64_t port_writes[SIM_PORTS];
    uint64_t block_reads[SIM_BLOCKS];
    uint64_t block_writes[SIM_BLOCKS];
    uint64_t port_cycles;
    SimCycleTotal cycles;  // every cycle of any kind

    bool log_on;
    size_t log_limit;
    uint64_t log_dropped;
    std::vector<SimCycle> log;
    SimCycleSink log_sink;  // when set, the logged cycles go there, not into `log`
    void* log_sink_ctx;
};

extern SimBus simbus;

// Empties the bus: no device, counters and log cleared, logging off.
void simbus_reset();
// Claims ports first..last for a device.
void simbus_claim_ports(uint16_t first, uint16_t last, SimPortRead read, SimPortWrite write,
                        void* ctx);
// Claims the 16 KB memory blocks covering linear addresses first..last.
void simbus_claim_mem(uint32_t first, uint32_t last, SimMemRead read, SimMemWrite write, void* ctx);
// Gives the blocks covering first..last (claimed by one device) its
// handler for runs of writes.
void simbus_set_write_run(uint32_t first, uint32_t last, SimMemWriteRun write_run);
// Sets or clears the direct storage of the block holding linear address `addr`.
void simbus_set_direct(uint32_t addr, uint8_t* read, uint8_t* write);
// Sets or clears the watched storage of that block and what sees its runs.
void simbus_set_watched(uint32_t addr, uint8_t* storage, SimMemRunSeen run_seen);
// Starts logging cycles, keeping at most `limit` of them.
void simbus_log_start(size_t limit);
void simbus_log_stop();
// Starts logging every cycle into `sink` instead of the log; simbus_log_stop
// and simbus_reset end it.
void simbus_log_to(SimCycleSink sink, void* ctx);

void simbus_log_cycle(SimCycleKind kind, uint32_t addr, uint8_t value);

// The cycles of blocks with neither unlogged storage nor unlogged handler:
// the log, then the direct storage or the device's handler.
uint8_t simbus_mem_read_slow(uint32_t addr);
void simbus_mem_write_slow(uint32_t addr, uint8_t value);

uint8_t simbus_port_read(uint16_t port);
void simbus_port_write(uint16_t port, uint8_t value);

// A read or write of byte `in_block` of memory block `block`, for a caller
// that has worked the block out once for many cycles. Always inline, also
// where the compiler inlines little (clang at -O1).
[[gnu::always_inline]] inline uint8_t simbus_mem_read_in(uint32_t block, uint32_t in_block) {
    simbus.block_reads[block]++;
    const SimMemBlock& blk = simbus.blocks[block];
    const uint8_t* storage = blk.unlogged_read;
    if (__builtin_expect(storage != nullptr, 1)) return storage[in_block];
    uint32_t addr = block << SIM_BLOCK_SHIFT | in_block;
    if (blk.unlogged_read_call) return blk.unlogged_read_call(blk.ctx, addr);
    return simbus_mem_read_slow(addr);
}

[[gnu::always_inline]] inline void simbus_mem_write_in(uint32_t block, uint32_t in_block,
                                                       uint8_t value) {
    simbus.block_writes[block]++;
    const SimMemBlock& blk = simbus.blocks[block];
    uint8_t* storage = blk.unlogged_write;
    if (__builtin_expect(storage != nullptr, 1)) {
        storage[in_block] = value;
        return;
    }
    uint32_t addr = block << SIM_BLOCK_SHIFT | in_block;
    if (blk.unlogged_write_call)
        blk.unlogged_write_call(blk.ctx, addr, value);
    else
        simbus_mem_write_slow(addr, value);
}

// The storage behind `block` that a caller may read or write in place of
// bus cycles, for a run of accesses while no other cycle reaches the bus
// (the platform's far window): the unlogged storage, so none while a log is
// kept or while the device wants to see every cycle. The caller counts what
// it did and hands the counts to simbus_count_plain at the end of the run.
inline uint8_t* simbus_plain_read_storage(uint32_t block) {
    return simbus.blocks[block].unlogged_read;
}
inline uint8_t* simbus_plain_write_storage(uint32_t block) {
    return simbus.blocks[block].unlogged_write;
}

// Counts `reads` and `writes` made on the storage the two calls above gave.
// A SimError when that is no longer the block's storage: a cycle in between
// (a page select) sent the caller's accesses to the wrong place.
void simbus_count_plain(uint32_t block, const uint8_t* read_storage, const uint8_t* write_storage,
                        uint64_t reads, uint64_t writes);

// The storage behind `block` that a run of accesses may use in place of bus
// cycles while the device watches them (see SimMemBlock::watched): none
// while a log is kept. A run made there is counted and shown to the device
// by simbus_watched_run, before any other cycle reaches the bus.
inline uint8_t* simbus_watched_storage(uint32_t block) {
    return simbus.blocks[block].unlogged_watched;
}

// Counts a run of `count` reads (or writes) made on `storage`, the watched
// storage of `block`, from byte `in_block` on, and shows the device the
// bytes it read (or wrote) there. A SimError when that is no longer the
// block's storage.
void simbus_watched_run(uint32_t block, const uint8_t* storage, bool write, uint32_t in_block,
                        uint32_t count);

// Reads and writes of the real-mode address space; the address wraps at 1 MB.
[[gnu::always_inline]] inline uint8_t simbus_mem_read(uint32_t addr) {
    addr &= SIM_MEM_SIZE - 1;
    return simbus_mem_read_in(addr >> SIM_BLOCK_SHIFT, addr & (SIM_BLOCK_SIZE - 1));
}

[[gnu::always_inline]] inline void simbus_mem_write(uint32_t addr, uint8_t value) {
    addr &= SIM_MEM_SIZE - 1;
    simbus_mem_write_in(addr >> SIM_BLOCK_SHIFT, addr & (SIM_BLOCK_SIZE - 1), value);
}

// `count` writes of `value` at addr, addr + 1, ... (wrapping at 1 MB): the
// same cycles, counters, log and device state as that many simbus_mem_write.
void simbus_mem_write_run(uint32_t addr, uint32_t count, uint8_t value);

// Reads and writes of the `count` ports from `first`.
uint64_t simbus_port_range_reads(uint16_t first, int count);
uint64_t simbus_port_range_writes(uint16_t first, int count);

// Reads and writes of the 16 KB block at segment `seg`.
inline uint64_t simbus_block_reads(uint32_t block) { return simbus.block_reads[block]; }
inline uint64_t simbus_block_writes(uint32_t block) { return simbus.block_writes[block]; }
inline uint64_t simbus_seg_reads(uint16_t seg) { return simbus_block_reads((uint32_t)seg >> 10); }
inline uint64_t simbus_seg_writes(uint16_t seg) { return simbus_block_writes((uint32_t)seg >> 10); }

#endif
