// A chip drawn from its bank's state, and an LED dot lit or dark.
#ifndef VIEW_CHIP_H
#define VIEW_CHIP_H

#include <stdint.h>

void view_draw_chip(int16_t bank);
void view_set_led(int16_t index, uint16_t on);

#endif
