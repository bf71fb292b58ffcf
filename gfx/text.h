// Text in the BIOS 8x8 font, drawn straight into video memory.
#ifndef GFX_TEXT_H
#define GFX_TEXT_H

#include <stdint.h>

enum { GFX_TEXT_BUF_SIZE = 128 };

void gfx_char(int16_t x, int16_t y, uint8_t code, uint8_t colour);
void gfx_text(int16_t x, int16_t y, const char* text, uint8_t colour);
void gfx_text_centered(int16_t cx, int16_t y, const char* text, uint8_t colour);
void gfx_printf(int16_t x, int16_t y, uint8_t colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

#endif
