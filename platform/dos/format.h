// The formatter behind printf, sprintf and vsnprintf: it turns a format
// and its arguments into characters handed to a sink.
#ifndef PLATFORM_DOS_FORMAT_H
#define PLATFORM_DOS_FORMAT_H

#include <stdarg.h>
#include <stddef.h>

#include "platform/dos/rt_names.h"

DOSRT_BEGIN

// Where formatted characters go: a buffer of `capacity` bytes that is
// either emptied through `flush` when full, or, without flush, keeps the
// first capacity-1 characters and drops the rest.
struct RtSink {
    char* buffer;
    size_t capacity;
    size_t used;
    size_t total;  // every character produced, kept or not
    void (*flush)(RtSink* sink);
};

// Formats into `sink`; supports %d %u %X %c %s %% with the flags '-' and
// '0', a decimal width and the length 'l': what the program's texts use.
// Returns sink->total.
int rt_format(RtSink* sink, const char* format, va_list args);

DOSRT_END

#endif
