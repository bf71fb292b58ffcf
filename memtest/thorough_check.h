// After the thorough test's march: a closer look at each failing bank's
// first wrong byte, to tell a bad cell from one that cannot be reached, one
// that loses its value over time and one that another cell disturbs, and
// to find that other cell.
#ifndef MEMTEST_THOROUGH_CHECK_H
#define MEMTEST_THOROUGH_CHECK_H

#include <stdint.h>

// Waits `seconds` by the timer while the panel counts down pause `pause_no`
// of the march (1 or 2), the card holding `holding`; -1 on ESC, else 0.
int thorough_pause(int16_t seconds, int pause_no, uint8_t holding);
// The check's own pause: `ticks` of the timer, the cell holding `holding`.
int thorough_hold(uint32_t ticks, uint8_t holding);
// The timer's ticks from `from` to `to` (a day's count wraps at midnight),
// and ticks as seconds, rounded up.
uint32_t thorough_ticks_between(uint32_t from, uint32_t to);
int16_t thorough_seconds_of(uint32_t ticks);

// Works out the kind of every bank's first finding (thorough.found); -1 on
// ESC, else 0.
int thorough_check_findings(void);

#endif
