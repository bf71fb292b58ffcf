// Reading numbers from text: strtol and atoi.
#include "platform/dos/libc_dos.h"

DOSRT_BEGIN

// The compiler's own limits: no host header may reach the DOS build.
static const long LONG_MAX_VALUE = __LONG_MAX__;
static const long LONG_MIN_VALUE = -__LONG_MAX__ - 1;

static int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

static int is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

long strtol(const char* text, char** end, int base) {
    const char* p = text;
    while (is_space(*p)) p++;
    int negative = 0;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int has_prefix = p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16;
    if ((base == 0 || base == 16) && has_prefix) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        base = p[0] == '0' ? 8 : 10;
    }
    // The magnitude may reach LONG_MAX, or one more when negative.
    unsigned long limit =
        negative ? 0ul - (unsigned long)LONG_MIN_VALUE : (unsigned long)LONG_MAX_VALUE;
    unsigned long value = 0;
    int any = 0, overflow = 0;
    for (;; p++) {
        int d = digit_value(*p);
        if (base < 2 || base > 36 || d >= base) break;
        any = 1;
        if (value > (limit - (unsigned long)d) / (unsigned long)base)
            overflow = 1;
        else
            value = value * (unsigned long)base + (unsigned long)d;
    }
    if (end) *end = (char*)(any ? p : text);
    if (overflow) return negative ? LONG_MIN_VALUE : LONG_MAX_VALUE;
    return negative ? (long)(0ul - value) : (long)value;
}

int atoi(const char* text) { return (int)strtol(text, 0, 10); }

DOSRT_END
