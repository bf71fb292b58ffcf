// The DOS runner's memory above the program's image: the rest of
// conventional memory as host RAM and upper memory as bus cycles, in MMIO
// regions; and the frame's block on its own, as plain memory when the bank
// tests' page order says a healthy page is about to be read back (see
// predict_read_step), each of its loads still a bus cycle through a read
// hook unless the run asked for uncounted reads.
#include "bench/dos/dos_upper_memory.h"

#include <cstring>

#include "bench/cli/program_file.h"
#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_step_stats.h"
#include "simpc/bus.h"
#include "simpc/card.h"

namespace {

// --- Every upper-memory access a bus cycle, low byte first ---

// The runner's `counting`, where the hot path reads it without the pointer.
bool counting_instructions;

uint8_t byte_read(uint32_t linear) {
    if (linear < DOS_RAM_SIZE) return dos_runner->ram[linear];
    if (dos_runner->counting) dos_note_frame_access(linear, false);
    return simbus_mem_read(linear);
}

void byte_write(uint32_t linear, uint8_t value) {
    if (linear < DOS_RAM_SIZE) {
        dos_runner->ram[linear] = value;
        return;
    }
    if (dos_runner->counting) dos_note_frame_access(linear, true);
    simbus_mem_write(linear, value);
}

// Anything but a single byte of upper memory in a run without instruction
// counts: a wide access, or one in conventional memory (the host's RAM,
// little-endian like the PC). Conventional memory is on no device of the
// bus in either build, so serving it from the host buffer skips no cycle.
[[gnu::noinline]] uint64_t memory_read_other(uint32_t linear, unsigned size) {
    uint64_t value = 0;
    if (linear + size <= DOS_RAM_SIZE) {
        const uint8_t* ram = &dos_runner->ram[linear];
        // Constant sizes, so that each is one move and not a library call.
        switch (size) {
            case 1:
                return *ram;
            case 2:
                memcpy(&value, ram, 2);
                return value;
            case 4:
                memcpy(&value, ram, 4);
                return value;
            default:
                memcpy(&value, ram, size);
                return value;
        }
    }
    for (unsigned i = 0; i < size; i++) value |= (uint64_t)byte_read(linear + i) << (8 * i);
    return value;
}

[[gnu::noinline]] void memory_write_other(uint32_t linear, unsigned size, uint64_t value) {
    if (linear + size <= DOS_RAM_SIZE) {
        uint8_t* ram = &dos_runner->ram[linear];
        switch (size) {
            case 1:
                *ram = (uint8_t)value;
                return;
            case 2:
                memcpy(ram, &value, 2);
                return;
            case 4:
                memcpy(ram, &value, 4);
                return;
            default:
                memcpy(ram, &value, size);
                return;
        }
    }
    for (unsigned i = 0; i < size; i++) byte_write(linear + i, (uint8_t)(value >> (8 * i)));
}

// The frame's and the VGA's accesses are single bytes of upper memory: they
// go straight to the bus, which counts each as the one cycle it is.
uint64_t memory_read(uc_engine*, uint64_t offset, unsigned size, void* region_start) {
    uint32_t linear = (uint32_t)(uintptr_t)region_start + (uint32_t)offset;
    if (__builtin_expect(size == 1 && linear >= DOS_RAM_SIZE && !counting_instructions, 1))
        return simbus_mem_read(linear);
    return memory_read_other(linear, size);
}

void memory_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* region_start) {
    uint32_t linear = (uint32_t)(uintptr_t)region_start + (uint32_t)offset;
    if (__builtin_expect(size == 1 && linear >= DOS_RAM_SIZE && !counting_instructions, 1)) {
        simbus_mem_write(linear, (uint8_t)value);
        return;
    }
    memory_write_other(linear, size, value);
}

// The frame block's own MMIO when it has a region of its own, which also
// tells which way the current page step goes, for the guess of the next.
uint64_t frame_read(uc_engine* uc, uint64_t offset, unsigned size, void* block_start) {
    dos_runner->frame_reads++;
    return memory_read(uc, offset, size, block_start);
}

void frame_write(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* block_start) {
    dos_runner->frame_writes++;
    memory_write(uc, offset, size, value, block_start);
}

void map_mmio(uint32_t start, uint32_t end) {
    if (end > start)
        dos_check(uc_mmio_map(dos_runner->uc, start, end - start, memory_read,
                              (void*)(uintptr_t)start, memory_write, (void*)(uintptr_t)start),
                  "map MMIO");
}

// Whether the page step that starts now will read its page back: a guess
// that builds in the bank tests' page order. They go through a bank's pages
// in one direction, writing them all and then reading them all back: a
// step at the first page of a bank turns round, any other goes on the way
// the last whole step (16 KB of one kind) went. The few bytes of the frame
// test's and the card-wide check's steps leave the guess as it was. A wrong
// guess costs time only: a write to the frame while it is plain memory is
// still trapped and counted; a right one leaves the page's reads uncounted.
bool predict_read_step() {
    DosRunner& r = *dos_runner;
    // Reads of plain storage are not seen: a plain step without a write read.
    if ((r.frame_plain || r.frame_reads == SIMCARD_PAGE_SIZE) && r.frame_writes == 0)
        r.last_whole_step = DOS_STEP_READ;
    else if (r.frame_writes == SIMCARD_PAGE_SIZE && r.frame_reads == 0)
        r.last_whole_step = DOS_STEP_WRITE;
    r.frame_reads = r.frame_writes = 0;
    if (r.last_whole_step == DOS_STEP_NONE) return false;
    bool bank_start = simcard.page % (SIMCARD_BANK_SIZE / SIMCARD_PAGE_SIZE) == 0;
    return (r.last_whole_step == DOS_STEP_READ) != bank_start;
}

}  // namespace

// A write to the frame while it is mapped as plain storage: the emulator
// maps it read-only so that every write comes here and is a counted bus
// cycle. The emulator then stores the same bytes into the same storage. A
// wide store that is not aligned comes here once whole and then once for
// each of the byte stores the emulator splits it into: only those count.
bool dos_plain_frame_write(uc_engine* uc, uc_mem_type, uint64_t address, int size, int64_t value,
                           void*) {
    if (size > 1 && (address & (uint64_t)(size - 1))) return true;
    frame_write(uc, address - dos_runner->frame_block, (unsigned)size, (uint64_t)value,
                (void*)(uintptr_t)dos_runner->frame_block);
    return true;
}

// A load from the frame while it is plain storage: each of its bytes in the
// block is one bus cycle, low byte first, and the storage the emulator then
// loads from is what the card's handler returns for it. A wide load that
// crosses a 4 KB page comes here once whole and then once for each of the
// two aligned loads the emulator splits it into (those in the block): only
// the whole one counts. While the frame is MMIO its own callbacks count its
// loads, so this does nothing then. Exact because the card hands out plain
// storage only while its handler would do nothing but read it, and changes
// it only at a page select, where the block is mapped again.
void dos_plain_frame_read(uc_engine*, uc_mem_type, uint64_t address, int size, int64_t, void*) {
    DosRunner& r = *dos_runner;
    if (!r.frame_plain) return;
    // The bank tests' loads: one byte, which no split precedes.
    if (__builtin_expect(size == 1 && !r.split_reads, 1)) {
        simbus_mem_read((uint32_t)address);
        return;
    }
    if (r.split_reads) {
        r.split_reads--;
        return;
    }
    uint64_t start = r.frame_block, end = start + SIM_BLOCK_SIZE;
    if ((address & (DOS_PAGE_SIZE - 1)) + (uint64_t)size > DOS_PAGE_SIZE) {
        uint64_t first = address & ~(uint64_t)(size - 1), second = first + (uint64_t)size;
        r.split_reads = (first >= start && first < end) + (second < end);
    }
    for (uint64_t a = address; a < address + (uint64_t)size && a < end; a++)
        simbus_mem_read((uint32_t)a);
}

// The frame block is mapped as the card has it right now. A store to mapped
// memory costs the emulator more than an MMIO call, a load through a read
// hook less (no region dispatch): so a healthy page (plain storage behind
// the block) that the guess says is about to be read back becomes memory
// whose loads the hook makes bus cycles (or, with uncounted reads, none);
// any other page is MMIO. While the bus keeps a log, or the instructions
// are counted, the frame stays MMIO.
void dos_map_frame_block() {
    DosRunner& r = *dos_runner;
    if (!r.frame_block) return;
    // The bus gives no plain storage while it keeps a log. A page whose
    // cycles the card's hook watches (the bench's frame watch) is its
    // watched storage: the read hook's bus cycle of each load and the
    // trapped stores reach the handlers, and so the watch, one by one.
    uint32_t block = r.frame_block >> SIM_BLOCK_SHIFT;
    uint8_t* storage = simbus_plain_read_storage(block);
    if (storage && storage != simbus_plain_write_storage(block)) storage = nullptr;
    if (!storage && !simbus_plain_write_storage(block)) storage = simbus_watched_storage(block);
    bool reading = predict_read_step();
    uint8_t* plain = !r.counting && reading && storage ? storage : nullptr;
    if (r.frame_mapped && r.frame_plain == plain) return;
    if (r.frame_mapped)
        dos_check(uc_mem_unmap(r.uc, r.frame_block, SIM_BLOCK_SIZE), "unmap the frame");
    if (plain)
        dos_check(uc_mem_map_ptr(r.uc, r.frame_block, SIM_BLOCK_SIZE, UC_PROT_READ, plain),
                  "map the frame's storage");
    else
        dos_check(uc_mmio_map(r.uc, r.frame_block, SIM_BLOCK_SIZE, frame_read,
                              (void*)(uintptr_t)r.frame_block, frame_write,
                              (void*)(uintptr_t)r.frame_block),
                  "map the frame");
    r.frame_mapped = true;
    r.frame_plain = plain;
    if (plain && !r.count_plain_reads) r.frame_reads_uncounted = true;
}

// The emulator finds the region of every slow access by a binary search
// over all regions: a run has four (the program's pages, the MMIO below
// and above the frame, the frame's block), or two with --exact-cycles (the
// program's pages and one MMIO region), the fewest each layout allows.
void dos_map_upper_memory(uint32_t from, uint16_t frame_seg) {
    DosRunner& r = *dos_runner;
    counting_instructions = r.counting;
    r.frame_block = r.guess_frame_reads ? (uint32_t)frame_seg << 4 : 0;
    if (!r.frame_block) {
        map_mmio(from, DOS_UPPER_END);
        return;
    }
    map_mmio(from, r.frame_block);
    map_mmio(r.frame_block + SIM_BLOCK_SIZE, DOS_UPPER_END);
    dos_map_frame_block();
}
