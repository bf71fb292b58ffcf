// Memory and string functions: the ones the program calls and the ones gcc
// emits calls to for block copies and fills.
#include "platform/dos/libc_dos.h"

// Copies and fills use the string instructions, which need ES equal to DS and the direction flag
// clear; the comparisons take bytes as unsigned and return the difference at the first mismatch.
DOSRT_BEGIN

void* memcpy(void* dest, const void* src, size_t n) {
    void* d = dest;
    asm volatile("rep movsb" : "+D"(d), "+S"(src), "+c"(n) : : "memory");
    return dest;
}

void* memmove(void* dest, const void* src, size_t n) {
    unsigned char* d = (unsigned char*)dest;
    const unsigned char* s = (const unsigned char*)src;
    // Copying upward is right unless dest starts inside the source above its first byte. n = 0
    // always leaves here, so n - 1 below cannot wrap.
    if (d <= s || d >= s + n) return memcpy(dest, src, n);
    // Overlap with the source below: copy from the top down.
    d += n - 1;
    s += n - 1;
    // cld puts back the upward direction that the compiler, memcpy and memset rely on.
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(d), "+S"(s), "+c"(n) : : "memory", "cc");
    return dest;
}

void* memset(void* dest, int value, size_t n) {
    void* d = dest;
    asm volatile("rep stosb" : "+D"(d), "+c"(n) : "a"(value) : "memory");
    return dest;
}

int memcmp(const void* a, const void* b, size_t n) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (; n > 0; n--, p++, q++)
        if (*p != *q) return *p - *q;
    return 0;
}

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

int strcmp(const char* a, const char* b) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    while (*p && *p == *q) p++, q++;
    return *p - *q;
}

static unsigned char ascii_lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? (unsigned char)(c + ('a' - 'A')) : c;
}

int strnicmp(const char* a, const char* b, size_t n) {
    const unsigned char* p = (const unsigned char*)a;
    const unsigned char* q = (const unsigned char*)b;
    for (; n > 0; n--, p++, q++) {
        int diff = ascii_lower(*p) - ascii_lower(*q);
        // With diff 0, *p == 0 means both strings ended together, so nothing past the terminators
        // is read.
        if (diff != 0 || *p == 0) return diff;
    }
    return 0;
}

DOSRT_END
