// The 64-bit division helpers gcc calls for long long arithmetic on i386.
// They are built from shifts and 32-bit steps only, so that they never call
// themselves.
#include <stdint.h>

#include "platform/dos/rt_names.h"

DOSRT_BEGIN

// Shift-and-subtract division; the remainder goes to *remainder.
static uint64_t divide_unsigned(uint64_t dividend, uint64_t divisor, uint64_t* remainder) {
    if (divisor == 0) {
        // As the hardware's divide would trap; there is no handler to
        // trap to, so the answer is all ones and the remainder the dividend.
        *remainder = dividend;
        return ~(uint64_t)0;
    }
    uint64_t quotient = 0, rest = 0;
    for (int bit = 63; bit >= 0; bit--) {
        uint64_t carry = rest >> 63;  // the shifted rest would need a 65th bit
        rest = (rest << 1) | ((dividend >> bit) & 1);
        if (carry || rest >= divisor) {
            rest -= divisor;
            quotient |= (uint64_t)1 << bit;
        }
    }
    *remainder = rest;
    return quotient;
}

uint64_t __udivdi3(uint64_t a, uint64_t b) {
    uint64_t r;
    return divide_unsigned(a, b, &r);
}

uint64_t __umoddi3(uint64_t a, uint64_t b) {
    uint64_t r;
    divide_unsigned(a, b, &r);
    return r;
}

// Signed forms truncate toward zero; the remainder has the dividend's sign.
static uint64_t magnitude(int64_t v) { return v < 0 ? 0 - (uint64_t)v : (uint64_t)v; }

int64_t __divdi3(int64_t a, int64_t b) {
    uint64_t r;
    uint64_t q = divide_unsigned(magnitude(a), magnitude(b), &r);
    return (int64_t)((a < 0) != (b < 0) ? 0 - q : q);
}

int64_t __moddi3(int64_t a, int64_t b) {
    uint64_t r;
    divide_unsigned(magnitude(a), magnitude(b), &r);
    return (int64_t)(a < 0 ? 0 - r : r);
}

DOSRT_END
