// printf on DOS: formatted text to standard output through int 21h AH=40h,
// with "\n" written as CR LF as DOS C libraries do in text mode.
#include "platform/dos/format.h"
#include "platform/dos/libc_dos.h"

enum { STDOUT_HANDLE = 1, CONSOLE_CHUNK = 128 };

static char console_buffer[CONSOLE_CHUNK];
// Room for the chunk with every character a line end.
static char translated[2 * CONSOLE_CHUNK];

static void dos_write(const char* data, uint16_t length) {
    uint32_t ax = 0x4000;
    asm volatile("int $0x21"
                 : "+a"(ax)
                 : "b"((uint32_t)STDOUT_HANDLE), "c"((uint32_t)length),
                   "d"((uint32_t)(uintptr_t)data)
                 : "memory", "cc");
}

static void flush_console(RtSink* sink) {
    uint16_t n = 0;
    for (size_t i = 0; i < sink->used; i++) {
        if (sink->buffer[i] == '\n') translated[n++] = '\r';
        translated[n++] = sink->buffer[i];
    }
    if (n > 0) dos_write(translated, n);
    sink->used = 0;
}

extern "C" int printf(const char* format, ...) {
    RtSink sink = {console_buffer, sizeof console_buffer, 0, 0, flush_console};
    va_list args;
    va_start(args, format);
    int total = rt_format(&sink, format, args);
    va_end(args);
    flush_console(&sink);
    return total;
}
