// The command line "[/Bxxx] [/R:n | n] [/T[:s]]" and "/?", and the usage text.
#include "app/app.h"
#include "memtest/thorough.h"
#include "platform/libc.h"

uint16_t opt_base;
int16_t opt_runs;
int16_t opt_thorough;
int16_t opt_pause;

static int is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

static int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// White space, then an optional sign; true when the sign is minus.
static int skip_space_and_sign(const char** text) {
    const char* p = *text;
    while (is_space(*p)) p++;
    int negative = *p == '-';
    if (*p == '+' || *p == '-') p++;
    *text = p;
    return negative;
}

// The low 16 bits of the hexadecimal number at the start of `text`, read as
// strtol reads base 16 (white space, sign, 0x prefix), however many digits
// it has: arithmetic modulo 2^16 keeps exactly those bits, on any width of
// long.
static uint16_t read_hex_low16(const char* text) {
    int negative = skip_space_and_sign(&text);
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && hex_digit(text[2]) >= 0) text += 2;
    uint16_t value = 0;
    for (int d; (d = hex_digit(*text)) >= 0; text++) value = (uint16_t)(value * 16 + d);
    return negative ? (uint16_t)(0u - value) : value;
}

// The decimal number at the start of `text` clamped to lowest..highest on
// its full value: once it passes highest more digits cannot bring it back.
// A run count (MIN_RUNS..MAX_RUNS) and the thorough test's pause
// (0..MAX_PAUSE_SECONDS) are read so.
static int16_t read_clamped(const char* text, int16_t lowest, int16_t highest) {
    int negative = skip_space_and_sign(&text);
    int16_t value = 0;
    for (; *text >= '0' && *text <= '9'; text++)
        if (value <= highest) value = (int16_t)(value * 10 + (*text - '0'));
    if (negative || value < lowest) return lowest;
    return value > highest ? highest : value;
}

static int16_t read_runs(const char* text) { return read_clamped(text, MIN_RUNS, MAX_RUNS); }

int app_parse_args(int argc, char** argv) {
    opt_base = 0;
    opt_runs = DEFAULT_RUNS;
    opt_thorough = 0;
    opt_pause = DEFAULT_PAUSE_SECONDS;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        if (strnicmp(arg, "/B", 2) == 0)
            opt_base = read_hex_low16(arg + 2);
        else if (strnicmp(arg, "/R:", 3) == 0)
            opt_runs = read_runs(arg + 3);
        else if (arg[0] >= '0' && arg[0] <= '9')
            opt_runs = read_runs(arg);
        else if (strcmp(arg, "/?") == 0)
            return 1;
        else if (strnicmp(arg, "/T:", 3) == 0) {
            opt_thorough = 1;
            opt_pause = read_clamped(arg + 3, 0, MAX_PAUSE_SECONDS);
        } else if (strnicmp(arg, "/T", 2) == 0 && arg[2] == 0)
            opt_thorough = 1;
    }
    return 0;
}

void print_usage(void) {
    printf("BANKTEST v2.2 - KX77 MEMORIX Production Test (VGA 640x480 graphics)\n");
    printf("Usage: BANKTEST [/Bxxx] [/R:n | n]\n");
    printf("  /Bxxx    Manual I/O base (hex, e.g. /B268)\n");
    printf("  /R:n     Number of test runs (default 3, max 99)\n");
    printf("  n        Bare number = number of runs, e.g. BANKTEST 5\n");
    printf("  /T[:s]   Thorough test after runs, s = pause seconds (default 10, max 99)\n");
    printf("Requires v0.8+ CPLD firmware (BUILD_ID >= 0x08) and VGA.\n");
}
