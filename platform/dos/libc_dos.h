// The C library of the DOS build: the few functions the program uses, from
// our own runtime (no DOS C library is available to the build).
#ifndef PLATFORM_DOS_LIBC_DOS_H
#define PLATFORM_DOS_LIBC_DOS_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

#include "platform/dos/rt_names.h"

DOSRT_BEGIN

// Formatted output to standard output; "\n" goes out as CR LF.
int printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into `out` with no bound; only for outputs known to be short.
int sprintf(char* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Formats at most size-1 characters and a terminator into `out`; returns
// the length the whole output would have had.
int snprintf(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));
int vsnprintf(char* out, size_t size, const char* format, va_list args);

// The number `text` begins with, in `base` (2-36, or 0 for C prefixes).
long strtol(const char* text, char** end, int base);
int atoi(const char* text);

size_t strlen(const char* s);
int strcmp(const char* a, const char* b);
// Compares at most n characters without regard to ASCII letter case.
int strnicmp(const char* a, const char* b, size_t n);

void* memcpy(void* dest, const void* src, size_t n);
void* memmove(void* dest, const void* src, size_t n);
void* memset(void* dest, int value, size_t n);
int memcmp(const void* a, const void* b, size_t n);

DOSRT_END

#endif
