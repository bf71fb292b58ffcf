// Where the DOS runtime's C library functions live. In the DOS build they
// are the C library itself (C linkage, the names gcc calls); when the
// runtime is compiled into the native tests they sit in namespace dosrt,
// beside the host's library they are compared with.
#ifndef PLATFORM_DOS_RT_NAMES_H
#define PLATFORM_DOS_RT_NAMES_H

#if defined(BANKTEST_DOS)
#define DOSRT_BEGIN extern "C" {
#define DOSRT_END }
#else
#define DOSRT_BEGIN namespace dosrt {
#define DOSRT_END }
#endif

#endif
