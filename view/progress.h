// The progress panel during the test and the result boxes after it.
#ifndef VIEW_PROGRESS_H
#define VIEW_PROGRESS_H

#include <stdint.h>

void view_clear_progress(void);
void view_progress_bar(int16_t x, int16_t y, int16_t width, int16_t percent, uint8_t colour);
void view_show_progress(int16_t run, int16_t runs, int16_t bank, const char* pattern,
                        const char* op, int16_t percent);
void view_show_pass(void);
void view_show_fail(int16_t errors);
void view_show_abort(void);

#endif
