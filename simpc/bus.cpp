// The ISA bus: claims, dispatch, counters and the cycle log.
#include "simpc/bus.h"

#include <algorithm>
#include <cstring>

#include "simpc/sim_error.h"

SimBus simbus;

SimCycleTotal::operator uint64_t() const {
    uint64_t n = simbus.port_cycles;
    for (uint32_t b = 0; b < SIM_BLOCKS; b++) n += simbus_block_reads(b) + simbus_block_writes(b);
    return n;
}

static uint64_t port_range_count(const uint64_t* counts, uint16_t first, int count) {
    uint64_t n = 0;
    for (int i = 0; i < count; i++) n += counts[(uint16_t)(first + i)];
    return n;
}

uint64_t simbus_port_range_reads(uint16_t first, int count) {
    return port_range_count(simbus.port_reads, first, count);
}

uint64_t simbus_port_range_writes(uint16_t first, int count) {
    return port_range_count(simbus.port_writes, first, count);
}

void simbus_reset() {
    std::vector<SimCycle>().swap(simbus.log);
    std::memset(simbus.port_owner, 0, sizeof simbus.port_owner);
    std::memset(simbus.port_devices, 0, sizeof simbus.port_devices);
    simbus.port_device_count = 0;
    std::memset(simbus.blocks, 0, sizeof simbus.blocks);
    std::memset(simbus.port_reads, 0, sizeof simbus.port_reads);
    std::memset(simbus.port_writes, 0, sizeof simbus.port_writes);
    std::memset(simbus.block_reads, 0, sizeof simbus.block_reads);
    std::memset(simbus.block_writes, 0, sizeof simbus.block_writes);
    simbus.port_cycles = 0;
    simbus.log_on = false;
    simbus.log_limit = 0;
    simbus.log_dropped = 0;
    simbus.log_sink = nullptr;
    simbus.log_sink_ctx = nullptr;
}

void simbus_claim_ports(uint16_t first, uint16_t last, SimPortRead read, SimPortWrite write,
                        void* ctx) {
    int index = -1;
    for (int i = 0; i < simbus.port_device_count; i++) {
        const SimPortDevice& d = simbus.port_devices[i];
        if (d.read == read && d.write == write && d.ctx == ctx) index = i;
    }
    if (index < 0) {
        if (simbus.port_device_count == SIM_MAX_PORT_DEVICES)
            throw SimError("more port handlers than the bus has room for");
        index = simbus.port_device_count++;
        simbus.port_devices[index] = SimPortDevice{read, write, ctx};
    }
    for (uint32_t p = first; p <= last; p++) simbus.port_owner[p] = (uint8_t)(index + 1);
}

// What the inline cycles of a block may use without the log: nothing while
// a log is kept, else the direct storage or, for a block without, the
// handler. Storage set while a log is kept must not let cycles past the log.
static void refresh_unlogged(SimMemBlock& blk) {
    bool logging = simbus.log_on;
    blk.unlogged_read = logging ? nullptr : blk.direct_read;
    blk.unlogged_write = logging ? nullptr : blk.direct_write;
    blk.unlogged_read_call = logging || blk.direct_read ? nullptr : blk.read;
    blk.unlogged_write_call = logging || blk.direct_write ? nullptr : blk.write;
    blk.unlogged_watched = logging ? nullptr : blk.watched;
}

void simbus_claim_mem(uint32_t first, uint32_t last, SimMemRead read, SimMemWrite write,
                      void* ctx) {
    for (uint32_t b = first >> SIM_BLOCK_SHIFT; b <= (last >> SIM_BLOCK_SHIFT) && b < SIM_BLOCKS;
         b++) {
        simbus.blocks[b] = SimMemBlock{};
        simbus.blocks[b].read = read;
        simbus.blocks[b].write = write;
        simbus.blocks[b].ctx = ctx;
        refresh_unlogged(simbus.blocks[b]);
    }
}

void simbus_set_write_run(uint32_t first, uint32_t last, SimMemWriteRun write_run) {
    for (uint32_t b = first >> SIM_BLOCK_SHIFT; b <= (last >> SIM_BLOCK_SHIFT) && b < SIM_BLOCKS;
         b++)
        simbus.blocks[b].write_run = write_run;
}

void simbus_set_direct(uint32_t addr, uint8_t* read, uint8_t* write) {
    SimMemBlock& blk = simbus.blocks[(addr & (SIM_MEM_SIZE - 1)) >> SIM_BLOCK_SHIFT];
    blk.direct_read = read;
    blk.direct_write = write;
    refresh_unlogged(blk);
}

void simbus_set_watched(uint32_t addr, uint8_t* storage, SimMemRunSeen run_seen) {
    SimMemBlock& blk = simbus.blocks[(addr & (SIM_MEM_SIZE - 1)) >> SIM_BLOCK_SHIFT];
    blk.watched = storage;
    blk.run_seen = run_seen;
    refresh_unlogged(blk);
}

void simbus_log_start(size_t limit) {
    simbus.log.clear();
    simbus.log.reserve(limit < 1000000 ? limit : 1000000);
    simbus.log_limit = limit;
    simbus.log_dropped = 0;
    simbus.log_on = true;
    for (SimMemBlock& blk : simbus.blocks) refresh_unlogged(blk);
}

void simbus_log_to(SimCycleSink sink, void* ctx) {
    simbus_log_start(0);
    simbus.log_sink = sink;
    simbus.log_sink_ctx = ctx;
}

void simbus_log_stop() {
    simbus.log_on = false;
    simbus.log_sink = nullptr;
    for (SimMemBlock& blk : simbus.blocks) refresh_unlogged(blk);
}

void simbus_log_cycle(SimCycleKind kind, uint32_t addr, uint8_t value) {
    if (simbus.log_sink)
        simbus.log_sink(simbus.log_sink_ctx, SimCycle{kind, addr, value});
    else if (simbus.log.size() < simbus.log_limit)
        simbus.log.push_back(SimCycle{kind, addr, value});
    else
        simbus.log_dropped++;
}

// What a slow memory cycle does besides the log: the direct storage if the
// block has it, else the device's handler.
static inline uint8_t read_block(uint32_t addr) {
    const SimMemBlock& blk = simbus.blocks[addr >> SIM_BLOCK_SHIFT];
    if (blk.direct_read) return blk.direct_read[addr & (SIM_BLOCK_SIZE - 1)];
    if (blk.read) return blk.read(blk.ctx, addr);
    return 0xFF;  // nothing drives the data bus
}

static inline void write_block(uint32_t addr, uint8_t value) {
    const SimMemBlock& blk = simbus.blocks[addr >> SIM_BLOCK_SHIFT];
    if (blk.direct_write)
        blk.direct_write[addr & (SIM_BLOCK_SIZE - 1)] = value;
    else if (blk.write)
        blk.write(blk.ctx, addr, value);
}

[[gnu::noinline]] static uint8_t read_logged(uint32_t addr) {
    uint8_t value = read_block(addr);
    simbus_log_cycle(SIM_MEM_READ, addr, value);
    return value;
}

[[gnu::noinline]] static void write_logged(uint32_t addr, uint8_t value) {
    simbus_log_cycle(SIM_MEM_WRITE, addr, value);
    write_block(addr, value);
}

// Kept out of line so that loops of inline cycles stay small; the logged
// cycles are out of line again, so that a device's handler is reached by a
// plain jump.
[[gnu::noinline]] uint8_t simbus_mem_read_slow(uint32_t addr) {
    if (__builtin_expect(simbus.log_on, 0)) return read_logged(addr);
    return read_block(addr);
}

[[gnu::noinline]] void simbus_mem_write_slow(uint32_t addr, uint8_t value) {
    if (__builtin_expect(simbus.log_on, 0)) return write_logged(addr, value);
    write_block(addr, value);
}

void simbus_mem_write_run(uint32_t addr, uint32_t count, uint8_t value) {
    while (count > 0) {
        addr &= SIM_MEM_SIZE - 1;
        uint32_t block = addr >> SIM_BLOCK_SHIFT, in_block = addr & (SIM_BLOCK_SIZE - 1);
        uint32_t n = std::min(count, (uint32_t)SIM_BLOCK_SIZE - in_block);
        const SimMemBlock& blk = simbus.blocks[block];
        if (blk.unlogged_write) {
            // Exact: unlogged storage means no log and no device watching the block.
            simbus.block_writes[block] += n;
            std::memset(blk.unlogged_write + in_block, value, n);
        } else if (blk.unlogged_write_call && blk.write_run) {
            // Exact: no log is kept, and the device's run handler promises the
            // state its byte handler would leave.
            simbus.block_writes[block] += n;
            blk.write_run(blk.ctx, addr, n, value);
        } else {
            for (uint32_t i = 0; i < n; i++) simbus_mem_write_in(block, in_block + i, value);
        }
        addr += n;
        count -= n;
    }
}

void simbus_count_plain(uint32_t block, const uint8_t* read_storage, const uint8_t* write_storage,
                        uint64_t reads, uint64_t writes) {
    const SimMemBlock& blk = simbus.blocks[block];
    if (blk.unlogged_read != read_storage || blk.unlogged_write != write_storage)
        throw SimError("the storage of a memory block changed during a run of plain accesses");
    simbus.block_reads[block] += reads;
    simbus.block_writes[block] += writes;
}

void simbus_watched_run(uint32_t block, const uint8_t* storage, bool write, uint32_t in_block,
                        uint32_t count) {
    const SimMemBlock& blk = simbus.blocks[block];
    if (blk.unlogged_watched != storage || !blk.run_seen)
        throw SimError("the storage of a memory block changed during a run of watched accesses");
    if (count == 0) return;
    (write ? simbus.block_writes : simbus.block_reads)[block] += count;
    blk.run_seen(blk.ctx, write, block << SIM_BLOCK_SHIFT | in_block, count, storage + in_block);
}

// What a port cycle does besides its counters and the log.
static inline uint8_t read_port(uint16_t port) {
    uint8_t owner = simbus.port_owner[port];
    if (!owner) return 0xFF;  // an undecoded port floats high
    const SimPortDevice& d = simbus.port_devices[owner - 1];
    return d.read ? d.read(d.ctx, port) : 0xFF;
}

static inline void write_port(uint16_t port, uint8_t value) {
    uint8_t owner = simbus.port_owner[port];
    if (!owner) return;
    const SimPortDevice& d = simbus.port_devices[owner - 1];
    if (d.write) d.write(d.ctx, port, value);
}

[[gnu::noinline]] static uint8_t read_port_logged(uint16_t port) {
    uint8_t value = read_port(port);
    simbus_log_cycle(SIM_PORT_READ, port, value);
    return value;
}

[[gnu::noinline]] static void write_port_logged(uint16_t port, uint8_t value) {
    simbus_log_cycle(SIM_PORT_WRITE, port, value);
    write_port(port, value);
}

// The logged cycles are out of line, so that a device's handler is reached
// by a plain jump.
uint8_t simbus_port_read(uint16_t port) {
    simbus.port_reads[port]++;
    simbus.port_cycles++;
    if (__builtin_expect(simbus.log_on, 0)) return read_port_logged(port);
    return read_port(port);
}

void simbus_port_write(uint16_t port, uint8_t value) {
    simbus.port_writes[port]++;
    simbus.port_cycles++;
    if (__builtin_expect(simbus.log_on, 0)) return write_port_logged(port, value);
    write_port(port, value);
}
