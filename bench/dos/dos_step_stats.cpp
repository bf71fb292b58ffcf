// The DOS runner's per-step instruction statistics.
#include "bench/dos/dos_step_stats.h"

#include "bench/dos/dos_run_state.h"
#include "bench/dos/dos_stats.h"
#include "simpc/bus.h"
#include "simpc/card.h"

DosRunStats dos_stats;

static uint64_t video_cycles() {
    uint64_t cycles = 0;
    for (uint16_t seg = 0xA000; seg < 0xC000; seg += 0x400)
        cycles += simbus_seg_reads(seg) + simbus_seg_writes(seg);
    return cycles;
}

void dos_count_instruction(uc_engine*, uint64_t, uint32_t size, void*) {
    dos_runner->instructions++;
    dos_runner->instruction_bytes += size;
}

void dos_close_step() {
    DosRunner& r = *dos_runner;
    if (!r.step_open) return;
    r.step_open = false;
    // A healthy step touches every byte of the page once, in one direction,
    // or (a march element's) each byte a number of times, reads and writes.
    bool writes = r.step_writes == SIMCARD_PAGE_SIZE && r.step_reads == 0;
    bool reads = r.step_reads == SIMCARD_PAGE_SIZE && r.step_writes == 0;
    bool march = r.step_reads && r.step_writes && r.step_reads % SIMCARD_PAGE_SIZE == 0 &&
                 r.step_writes % SIMCARD_PAGE_SIZE == 0;
    if (!writes && !reads && !march) return;
    DosPhaseCounts& p = writes  ? dos_stats.write_phase
                        : reads ? dos_stats.verify_phase
                                : dos_stats.march_phase;
    uint64_t accesses = r.step_reads + r.step_writes;
    uint64_t loop = r.step_last_access - r.step_first_access;
    uint64_t besides = r.instructions - r.step_start - loop;
    uint64_t besides_bytes = r.instruction_bytes - r.step_start_bytes -
                             (r.step_last_access_bytes - r.step_first_access_bytes);
    uint64_t ports = simbus.port_cycles - r.step_port_start;
    uint64_t video = video_cycles() - r.step_video_start;
    p.steps++;
    p.loop_instructions += loop;
    p.loop_bytes += accesses - 1;
    p.step_instructions += r.instructions - r.step_start;
    p.step_bytes += accesses;
    p.port_cycles += ports;
    p.video_cycles += video;
    p.interrupts += r.step_interrupts;
    p.besides_bytes += besides_bytes;
    if (!video) return;
    p.drawn_bytes += besides_bytes;
    p.drawn_steps++;
    p.drawn_instructions += besides;
    p.drawn_port_cycles += ports;
    p.drawn_video_cycles += video;
    p.drawn_interrupts += r.step_interrupts;
}

void dos_open_step() {
    DosRunner& r = *dos_runner;
    dos_close_step();
    r.step_open = true;
    r.step_start = r.instructions;
    r.step_start_bytes = r.instruction_bytes;
    r.step_reads = r.step_writes = 0;
    r.step_port_start = simbus.port_cycles;
    r.step_video_start = video_cycles();
    r.step_interrupts = 0;
}

void dos_note_frame_access(uint32_t linear, bool write) {
    DosRunner& r = *dos_runner;
    uint32_t frame = (uint32_t)simcard.cfg.frame_seg << 4;
    if (!r.step_open || !simcard.cfg.frame_seg || linear < frame ||
        linear >= frame + SIMCARD_PAGE_SIZE)
        return;
    if (r.step_reads + r.step_writes == 0) {
        r.step_first_access = r.instructions;
        r.step_first_access_bytes = r.instruction_bytes;
    }
    r.step_last_access = r.instructions;
    r.step_last_access_bytes = r.instruction_bytes;
    (write ? r.step_writes : r.step_reads)++;
}
