// After the thorough test's march: a closer look at each failing bank's
// first wrong byte, to tell a bad cell from one that cannot be reached, one
// that loses its value over time and one that another cell disturbs, and
// to find that other cell.
#ifndef MEMTEST_THOROUGH_CHECK_H
#define MEMTEST_THOROUGH_CHECK_H

#include <stdint.h>

// Waits `seconds` by the timer while the panel counts down pause `pause_no`
// of the march (0: the check's own), the card holding `holding`; -1 on
// ESC, else 0.
int thorough_pause(int16_t seconds, int pause_no, uint8_t holding);

// Works out the kind of every bank's first finding (thorough.found); -1 on
// ESC, else 0.
int thorough_check_findings(void);

#endif
