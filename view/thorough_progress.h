// The progress panel during the thorough test: a status line that names
// the march element and chip, the pause or the cell being checked; the
// Current bar is that step's share done, the Total bar the thorough test's.
#ifndef VIEW_THOROUGH_PROGRESS_H
#define VIEW_THOROUGH_PROGRESS_H

#include <stdint.h>

enum { THOROUGH_LED_WR = 1, THOROUGH_LED_RD = 2 };

// Redraws the panel with `status` (at most 70 characters); `leds` lights
// the WR LED (THOROUGH_LED_WR) and the RD LED (THOROUGH_LED_RD), the
// others dark.
void view_show_thorough(const char* status, int16_t percent, uint8_t leds);

#endif
