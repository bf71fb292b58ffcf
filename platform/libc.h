// The C library functions the program uses: the host's on the bench, our
// own small runtime in the DOS build.
#ifndef PLATFORM_LIBC_H
#define PLATFORM_LIBC_H

#if defined(BANKTEST_DOS)
#include "platform/dos/libc_dos.h"
#else
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
// Compare at most n characters without regard to ASCII letter case.
int strnicmp(const char* a, const char* b, size_t n);
#endif

#endif
