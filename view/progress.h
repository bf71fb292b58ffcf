// The progress panel during the test and the result boxes after it.
#ifndef VIEW_PROGRESS_H
#define VIEW_PROGRESS_H

#include <stdint.h>

// The two halves of a bank test's pass: each page is written, then read.
enum PassPhase : int16_t { PHASE_WRITE = 0, PHASE_READ = 1 };

void view_clear_progress(void);
void view_progress_bar(int16_t x, int16_t y, int16_t width, int16_t percent, uint8_t colour);
// The status line names `phase`, whose LED is lit and the other's dark.
void view_show_progress(int16_t run, int16_t runs, int16_t bank, const char* pattern,
                        PassPhase phase, int16_t percent);
void view_show_pass(void);
void view_show_fail(int16_t errors);
void view_show_abort(void);

#endif
