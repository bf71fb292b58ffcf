// The entry point and the main sequence of BANKTEST.
#ifndef APP_APP_H
#define APP_APP_H

#include <stdint.h>

// The program's exit codes. The last two are BANKTEST.EXE's start-up's
// (platform/dos/crt0.S, which defines them for itself): a CPU before the
// 386, too little memory.
enum {
    EXIT_PASS = 0,
    EXIT_FAIL = 1,
    EXIT_OLD_FIRMWARE = 2,
    EXIT_NO_FRAME = 3,
    EXIT_ABORTED = 4,
    EXIT_OLD_CPU = 5,
    EXIT_NO_MEMORY = 6
};

enum { DEFAULT_RUNS = 3, MIN_RUNS = 1, MAX_RUNS = 99, FAIL_COUNT_CAP = 32000 };

extern uint16_t opt_base;
extern int16_t opt_runs;
// /T: the thorough test after the runs (1), with pauses of opt_pause
// seconds, 0 to MAX_PAUSE_SECONDS (DEFAULT_PAUSE_SECONDS without /T:s).
extern int16_t opt_thorough;
extern int16_t opt_pause;

// Reads the command line words argv[1..argc-1] into opt_base, opt_runs,
// opt_thorough and opt_pause;
// 1 when "/?" was found (the usage text is due), else 0.
int app_parse_args(int argc, char** argv);
// Prints the seven lines of the usage text.
void print_usage(void);
// Graphics mode, registers, palette, the board picture, the empty progress
// panel and the start-up line; the card must have been found.
void app_start_screen(void);
// The whole run; returns the process exit code.
int app_main(int argc, char** argv);

#endif
