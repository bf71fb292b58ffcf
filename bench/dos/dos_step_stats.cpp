// The DOS runner's per-step instruction statistics.
#include "bench/dos/dos_step_stats.h"

#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_runner.h"
#include "simpc/card.h"

DosRunStats dos_stats;

void dos_count_instruction(uc_engine*, uint64_t, uint32_t, void*) { dos_runner->instructions++; }

void dos_close_step() {
    DosRunner& r = *dos_runner;
    if (!r.step_open) return;
    r.step_open = false;
    // A healthy step touches every byte of the page once, in one direction.
    bool writes = r.step_writes == SIMCARD_PAGE_SIZE && r.step_reads == 0;
    bool reads = r.step_reads == SIMCARD_PAGE_SIZE && r.step_writes == 0;
    if (!writes && !reads) return;
    DosPhaseCounts& p = writes ? dos_stats.write_phase : dos_stats.verify_phase;
    p.steps++;
    p.loop_instructions += r.step_last_access - r.step_first_access;
    p.loop_bytes += SIMCARD_PAGE_SIZE - 1;
    p.step_instructions += r.instructions - r.step_start;
    p.step_bytes += SIMCARD_PAGE_SIZE;
}

void dos_open_step() {
    DosRunner& r = *dos_runner;
    dos_close_step();
    r.step_open = true;
    r.step_start = r.instructions;
    r.step_reads = r.step_writes = 0;
}

void dos_note_frame_access(uint32_t linear, bool write) {
    DosRunner& r = *dos_runner;
    uint32_t frame = (uint32_t)simcard.cfg.frame_seg << 4;
    if (!r.step_open || !simcard.cfg.frame_seg || linear < frame ||
        linear >= frame + SIMCARD_PAGE_SIZE)
        return;
    if (r.step_reads + r.step_writes == 0) r.step_first_access = r.instructions;
    r.step_last_access = r.instructions;
    (write ? r.step_writes : r.step_reads)++;
}
