// The machine as the program sees it: port I/O, real-mode memory, the BIOS
// video calls and the DOS console. Each target has one source behind this
// header; nothing outside platform/ knows which one it runs on.
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#include <stdint.h>

// One byte from an I/O port.
uint8_t plat_inb(uint16_t port);
// One byte to an I/O port.
void plat_outb(uint16_t port, uint8_t value);

// One byte read of real-mode memory at seg:off, a single bus cycle.
uint8_t plat_peek(uint16_t seg, uint16_t off);
// One byte write of real-mode memory at seg:off, a single bus cycle.
void plat_poke(uint16_t seg, uint16_t off, uint8_t value);

// `count` byte writes of `value` at seg:off, seg:off+1, ... (the offset
// wraps within the segment), each a single bus cycle, in that order.
void plat_poke_run(uint16_t seg, uint16_t off, uint16_t count, uint8_t value);

// A far window: a run of byte accesses at `seg`:0000-3FFF (a page of the
// page frame) with no other bus cycle of any kind between plat_far_open and
// plat_far_close. Each plat_far_peek or plat_far_poke is one bus cycle, in
// program order. The window's type belongs to the target (PlatFarWindow);
// a window is a local of the loop that uses it:
//   PlatFarWindow w = plat_far_open(seg);
//   ... plat_far_poke(&w, off, value) ...
//   plat_far_close(&w);
// See the target's header for why the rule makes the window exact there.
//
// Runs of a window, each byte one bus cycle, ascending, as the plain loops
// of plat_far_peek and plat_far_poke make them (each target has its own
// loops for them):
//   plat_far_fill(w, off, count, value): `count` byte stores of `value` at
//     off, off+1, ...
//   plat_far_fill_xor(w, block, key): at each offset of the 256 from
//     `block` (a multiple of 256) the store of its low byte XOR `key`.
//   plat_far_scan(w, off, end, want, got): the loads from `off` up to
//     `end` (excluded) until one is not `want`: its offset, the byte in
//     *got; `end` when every byte was `want`. No byte after it is loaded.
//   plat_far_scan_xor(w, off, end, key, got): the same, where the byte at
//     each offset should be its low byte XOR `key` (off to end within one
//     256-byte block, end a multiple of 4).

// BIOS int 10h AH=00h: set video mode `mode`; nothing is read back.
void plat_video_set_mode(uint8_t mode);
// BIOS int 10h AX=1130h with BH=`which`: the font pointer returned in ES:BP.
void plat_video_get_font(uint8_t which, uint16_t* seg, uint16_t* off);

// DOS int 21h AH=0Bh: non-zero when a key is waiting.
int plat_key_waiting(void);
// DOS int 21h AH=08h: one key code, without echo (waits for one).
uint8_t plat_key_read(void);

// BIOS int 1Ah AH=00h: the timer tick count since midnight, about 18.2 a
// second; it starts again from 0 at midnight (PLAT_TICKS_PER_DAY).
uint32_t plat_ticks(void);
enum { PLAT_TICKS_PER_DAY = 0x1800B0 };
// The program waits for time to pass (int 2Fh AX=1680h, release the time
// slice): a multitasker may run something else until the next tick.
void plat_idle(void);

// DOS int 21h AH=4Ch: end the process with `code`. Only the start-up code
// calls it; the program itself returns its exit code from app_main.
void plat_exit(uint8_t code);

// Ports and far memory are inline on DOS, the far window on both targets,
// so that the loops over the page frame stay short.
#if defined(BANKTEST_DOS)
#include "platform/dos/platform_dos_inline.h"
#else
#include "platform/platform_bench_inline.h"
#endif

#endif
