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

// Makes `seg` the segment of the plat_far_peek and plat_far_poke calls that
// follow, up to the next plat_far_select, so that a loop over one segment
// needs no segment load per byte.
void plat_far_select(uint16_t seg);
// One byte read at the selected segment:off, a single bus cycle.
uint8_t plat_far_peek(uint16_t off);
// One byte write at the selected segment:off, a single bus cycle.
void plat_far_poke(uint16_t off, uint8_t value);

// BIOS int 10h AH=00h: set video mode `mode`; nothing is read back.
void plat_video_set_mode(uint8_t mode);
// BIOS int 10h AX=1130h with BH=`which`: the font pointer returned in ES:BP.
void plat_video_get_font(uint8_t which, uint16_t* seg, uint16_t* off);

// DOS int 21h AH=0Bh: non-zero when a key is waiting.
int plat_key_waiting(void);
// DOS int 21h AH=08h: one key code, without echo (waits for one).
uint8_t plat_key_read(void);

// DOS int 21h AH=4Ch: end the process with `code`. Only the start-up code
// calls it; the program itself returns its exit code from app_main.
void plat_exit(uint8_t code);

#if defined(BANKTEST_DOS)
// Ports and far memory are inline on DOS, so that loops over the page
// frame stay short.
#include "platform/dos/platform_dos_inline.h"
#endif

#endif
