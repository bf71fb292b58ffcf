// The live window: the VGA's picture as it is drawn, and the keyboard of
// the simulated PC.
#ifndef BENCH_WINDOW_H
#define BENCH_WINDOW_H

#include <string>

// Opens the window; false with a message in `error` when no display works.
bool bench_window_open(std::string& error);
// Handles window events and redraws the picture, at most every 16 ms.
// Typed keys go to the console queue; closing the window throws SimStop.
void bench_window_pump();
// Handles events and redraws until a key has been typed (or the window is
// closed, which throws SimStop).
void bench_window_wait_key();
// Closes the window, if open.
void bench_window_close();

#endif
