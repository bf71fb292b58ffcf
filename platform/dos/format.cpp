// The formatter: the conversions, flags and widths the program's texts use.
#include "platform/dos/format.h"

#include "platform/dos/libc_dos.h"

DOSRT_BEGIN

enum { MAX_DIGITS = 24 };  // enough for a 64-bit value in decimal

static void put_char(RtSink* sink, char c) {
    sink->total++;
    if (sink->flush) {
        if (sink->used == sink->capacity) sink->flush(sink);
        sink->buffer[sink->used++] = c;
    } else if (sink->used + 1 < sink->capacity) {
        sink->buffer[sink->used++] = c;
    }
}

static void put_repeated(RtSink* sink, char c, int count) {
    for (int i = 0; i < count; i++) put_char(sink, c);
}

struct Conversion {
    int left;  // '-': pad on the right
    int zero;  // '0': pad numbers with zeros
    int width;
    int is_long;  // 'l'
};

static const char* read_conversion(const char* p, Conversion* conv) {
    conv->left = conv->zero = conv->width = conv->is_long = 0;
    for (;; p++) {
        if (*p == '-')
            conv->left = 1;
        else if (*p == '0')
            conv->zero = 1;
        else
            break;
    }
    while (*p >= '0' && *p <= '9') conv->width = conv->width * 10 + (*p++ - '0');
    if (*p == 'l') {
        conv->is_long = 1;
        p++;
    }
    return p;
}

// A field of `length` characters from `text`, padded to the width; `sign`
// (0 when none) goes before zero padding and after blank padding.
static void put_field(RtSink* sink, const Conversion* conv, char sign, const char* text,
                      int length) {
    int pad = conv->width - length - (sign ? 1 : 0);
    if (pad < 0) pad = 0;
    if (conv->left) {
        if (sign) put_char(sink, sign);
        for (int i = 0; i < length; i++) put_char(sink, text[i]);
        put_repeated(sink, ' ', pad);
        return;
    }
    if (conv->zero) {
        if (sign) put_char(sink, sign);
        put_repeated(sink, '0', pad);
    } else {
        put_repeated(sink, ' ', pad);
        if (sign) put_char(sink, sign);
    }
    for (int i = 0; i < length; i++) put_char(sink, text[i]);
}

static void put_number(RtSink* sink, const Conversion* conv, unsigned long value, unsigned base,
                       char sign) {
    static const char DIGITS[] = "0123456789ABCDEF";
    char digits[MAX_DIGITS];
    int n = MAX_DIGITS;
    do {
        digits[--n] = DIGITS[value % base];
        value /= base;
    } while (value != 0);
    put_field(sink, conv, sign, digits + n, MAX_DIGITS - n);
}

int rt_format(RtSink* sink, const char* format, va_list args) {
    for (const char* p = format; *p; p++) {
        if (*p != '%') {
            put_char(sink, *p);
            continue;
        }
        const char* start = p;
        Conversion conv;
        p = read_conversion(p + 1, &conv);
        switch (*p) {
            case 'd': {
                long value = conv.is_long ? va_arg(args, long) : va_arg(args, int);
                // Negate in unsigned arithmetic: LONG_MIN has no positive twin.
                unsigned long magnitude = value < 0 ? 0ul - (unsigned long)value : value;
                put_number(sink, &conv, magnitude, 10, value < 0 ? '-' : 0);
                break;
            }
            case 'u':
            case 'X': {
                unsigned long value =
                    conv.is_long ? va_arg(args, unsigned long) : va_arg(args, unsigned);
                put_number(sink, &conv, value, *p == 'u' ? 10 : 16, 0);
                break;
            }
            case 'c': {
                char c = (char)va_arg(args, int);
                conv.zero = 0;
                put_field(sink, &conv, 0, &c, 1);
                break;
            }
            case 's': {
                const char* text = va_arg(args, const char*);
                if (!text) text = "(null)";
                conv.zero = 0;
                put_field(sink, &conv, 0, text, (int)strlen(text));
                break;
            }
            case '%':
                put_char(sink, '%');
                break;
            default:
                // Not a conversion this formatter knows: the text goes out
                // as it stands, so nothing is silently lost.
                for (const char* q = start; q <= p && *q; q++) put_char(sink, *q);
                if (!*p) return (int)sink->total;
                break;
        }
    }
    return (int)sink->total;
}

int vsnprintf(char* out, size_t size, const char* format, va_list args) {
    RtSink sink = {out, size, 0, 0, 0};
    int total = rt_format(&sink, format, args);
    if (size > 0) out[sink.used] = 0;
    return total;
}

int sprintf(char* out, const char* format, ...) {
    va_list args;
    va_start(args, format);
#if defined(BANKTEST_DOS)
    // sprintf is given no bound, but it must never run past the end of
    // the 64 KB segment: a 386 faults there.
    size_t room = (size_t)0x10000 - ((size_t)(uintptr_t)out & 0xFFFF);
#else
    size_t room = SIZE_MAX / 2;
#endif
    int total = vsnprintf(out, room, format, args);
    va_end(args);
    return total;
}

DOSRT_END
