// The command line "[/Bxxx] [/R:n | n]" and "/?", and the usage text.
#include "app/app.h"
#include "platform/libc.h"

uint16_t opt_base;
int16_t opt_runs;

// Run counts are converted in signed 16-bit arithmetic, then clamped.
static int16_t clamp_runs(long value) {
    int16_t runs = (int16_t)value;
    if (runs < MIN_RUNS) return MIN_RUNS;
    if (runs > MAX_RUNS) return MAX_RUNS;
    return runs;
}

int app_parse_args(int argc, char** argv) {
    opt_base = 0;
    opt_runs = DEFAULT_RUNS;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strnicmp(arg, "/B", 2) == 0)
            opt_base = (uint16_t)strtol(arg + 2, 0, 16);
        else if (strnicmp(arg, "/R:", 3) == 0)
            opt_runs = clamp_runs(strtol(arg + 3, 0, 10));
        else if (arg[0] >= '0' && arg[0] <= '9')
            opt_runs = clamp_runs(strtol(arg, 0, 10));
        else if (strcmp(arg, "/?") == 0)
            return 1;
    }
    return 0;
}

void print_usage(void) {
    printf("BANKTEST v2.2 - KX77 MEMORIX Production Test (VGA 640x480 graphics)\n");
    printf("Usage: BANKTEST [/Bxxx] [/R:n | n]\n");
    printf("  /Bxxx    Manual I/O base (hex, e.g. /B268)\n");
    printf("  /R:n     Number of test runs (default 3, max 99)\n");
    printf("  n        Bare number = number of runs, e.g. BANKTEST 5\n");
    printf("Requires v0.8+ CPLD firmware (BUILD_ID >= 0x08) and VGA.\n");
}
