// The DOS runner's upper memory: MMIO that turns each access into byte bus
// cycles, and the frame's block, which a healthy page about to be read back
// may have as plain memory instead (a guess built on the bank tests' page
// order, see predict_read_step).
#include "bench/dos_upper_memory.h"

#include "bench/dos_run_state.h"
#include "bench/dos_runner.h"
#include "bench/dos_step_stats.h"
#include "simpc/bus.h"
#include "simpc/card.h"

namespace {

// --- Every access a bus cycle, low byte first ---

uint64_t upper_read(uc_engine*, uint64_t offset, unsigned size, void* block_start) {
    uint32_t linear = (uint32_t)(uintptr_t)block_start + (uint32_t)offset;
    uint64_t value = 0;
    for (unsigned i = 0; i < size; i++) {
        if (dos_runner->counting) dos_note_frame_access(linear + i, false);
        value |= (uint64_t)simbus_mem_read(linear + i) << (8 * i);
    }
    return value;
}

void upper_write(uc_engine*, uint64_t offset, unsigned size, uint64_t value, void* block_start) {
    uint32_t linear = (uint32_t)(uintptr_t)block_start + (uint32_t)offset;
    for (unsigned i = 0; i < size; i++) {
        if (dos_runner->counting) dos_note_frame_access(linear + i, true);
        simbus_mem_write(linear + i, (uint8_t)(value >> (8 * i)));
    }
}

// The frame block's own MMIO, which also tells which way the current page
// step goes, for the choice of the next page's mapping.
uint64_t frame_read(uc_engine* uc, uint64_t offset, unsigned size, void* block_start) {
    dos_runner->frame_reads++;
    return upper_read(uc, offset, size, block_start);
}

void frame_write(uc_engine* uc, uint64_t offset, unsigned size, uint64_t value, void* block_start) {
    dos_runner->frame_writes++;
    upper_write(uc, offset, size, value, block_start);
}

void map_mmio(uint32_t start, uint32_t end) {
    if (end > start)
        dos_check(uc_mmio_map(dos_runner->uc, start, end - start, upper_read,
                              (void*)(uintptr_t)start, upper_write, (void*)(uintptr_t)start),
                  "map MMIO");
}

// Whether the page step that starts now will read its page back. The bank
// tests go through a bank's pages in one direction, writing them all and
// then reading them all back: a step at the first page of a bank turns
// round, any other goes on the way the last whole step (16 KB of one kind)
// went. The few bytes of the frame test's and the card-wide check's steps
// leave the guess as it was. A wrong guess costs time only: a write to the
// frame while it is plain memory is still trapped and counted.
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

// The frame block is mapped as the card has it right now. A store to mapped
// memory costs the emulator more than an MMIO call, a load almost nothing:
// so a healthy page (plain storage behind the block) that the bank tests'
// page order says is about to be read back becomes memory the emulator
// reads at full speed; any other page is MMIO. Reads of plain storage are
// no bus cycles, so whenever cycles are logged or counted one by one the
// frame stays MMIO. The rest of upper memory is MMIO in as few regions as
// it can be, since every region costs the emulator on each slow access.
void dos_map_frame_block() {
    DosRunner& r = *dos_runner;
    if (!r.frame_block) return;
    // The bus gives no plain storage while it keeps a log.
    uint32_t block = r.frame_block >> SIM_BLOCK_SHIFT;
    uint8_t* storage = simbus_plain_read_storage(block);
    bool exact = r.exact_cycles || r.counting;
    bool reading = predict_read_step();
    uint8_t* plain = !exact && reading && storage && storage == simbus_plain_write_storage(block)
                         ? storage
                         : nullptr;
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
}

void dos_map_upper_memory(uint16_t frame_seg) {
    DosRunner& r = *dos_runner;
    r.frame_block = (uint32_t)frame_seg << 4;
    if (!r.frame_block) {
        map_mmio(DOS_UPPER_START, DOS_UPPER_END);
        return;
    }
    map_mmio(DOS_UPPER_START, r.frame_block);
    map_mmio(r.frame_block + SIM_BLOCK_SIZE, DOS_UPPER_END);
    dos_map_frame_block();
}
