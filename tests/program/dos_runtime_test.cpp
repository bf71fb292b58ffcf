// The DOS build's own C runtime, compiled natively, held against the host's
// C library: the same formats and numbers must give the same bytes.
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include "platform/dos/args.h"
#include "platform/dos/libc_dos.h"

namespace dosrt {
// These share their names with the compiler's own 64-bit division helpers, and the namespace keeps
// the two sets apart. They are declared by hand, so the parameter types must match the definitions
// or the test will not link.
uint64_t __udivdi3(uint64_t a, uint64_t b);
uint64_t __umoddi3(uint64_t a, uint64_t b);
// Signed division truncates toward zero and the remainder takes the sign of the dividend: -7 / 2
// is -3 with remainder -1.
int64_t __divdi3(int64_t a, int64_t b);
int64_t __moddi3(int64_t a, int64_t b);
}  // namespace dosrt

namespace {

// The values every integer format is tried with: edges of 8, 16 and 32 bits.
const int32_t INT_VALUES[] = {0,      1,     -1,    7,     9,      10,        99,
                              100,    -99,   -100,  255,   256,    4095,      32000,
                              -32768, 32767, 65535, 65536, 0x0268, INT32_MAX, INT32_MIN};

// Each format consumes exactly one int, because the test passes just one. A width is a minimum, so
// "%3d" prints 4095 in full. The bar after a left-aligned field makes its padding visible: 7 under
// "%-3d|" gives "7  |".
const char* const INT_FORMATS[] = {"%d",    "%3d",   "%-3d|", "%03d",  "%0d",   "%8d",
                                   "%-8d|", "%u",    "%5u",   "%-5u|", "%X",    "%02X",
                                   "%04X",  "%-4X|", "%08X",  "0x%X",  "%3d%%", "[%2d]"};

// These need an argument of type long, so they cannot share the int table. Where the host's long
// has 64 bits, -1 under "%lX" prints sixteen F digits.
const char* const LONG_FORMATS[] = {"%ld", "%lu", "%lX", "%8ld", "%-8ld|", "%08lX", "%3ld"};

// The arguments are passed on unchecked, so the caller must match them to the format. The result
// is read back up to its terminator, and text over 255 characters would be cut.
std::string ours(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    dosrt::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Our vsnprintf into `size` bytes of `out`; its return value.
int ours_bounded(char* out, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    // The count is returned as it comes, because it can exceed what was stored when the size cuts
    // the text short.
    int n = dosrt::vsnprintf(out, size, format, args);
    va_end(args);
    return n;
}

// The unqualified vsnprintf is the host's. The buffer has the same size as in ours, so both sides
// would cut a long text at the same place.
std::string theirs(const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Negative values also go through the unsigned formats, where -1 must print as 4294967295 or
// FFFFFFFF.
TEST(DosRuntimeFormat, IntegersMatchTheHostLibrary) {
    for (const char* format : INT_FORMATS)
        for (int32_t v : INT_VALUES)
            EXPECT_EQ(ours(format, v), theirs(format, v)) << format << " with " << v;
}

TEST(DosRuntimeFormat, LongIntegersMatchTheHostLibrary) {
    // The cast matters: a variadic call does not widen an int to long by itself, and the formatter
    // would read an argument of the wrong size.
    for (const char* format : LONG_FORMATS)
        for (int32_t v : INT_VALUES)
            EXPECT_EQ(ours(format, (long)v), theirs(format, (long)v)) << format << " with " << v;
}

// The same text is passed twice because "%-12s|%s" takes two arguments; the other formats leave
// the second unused, which printf permits.
TEST(DosRuntimeFormat, TextAndCharactersMatchTheHostLibrary) {
    const char* const texts[] = {"", "a", "0x55", "addr^data", "KX77 MEMORIX"};
    const char* const text_formats[] = {"%s", "%8s", "%-8s|", "%2s", "<%s>", "%-12s|%s"};
    for (const char* format : text_formats)
        for (const char* t : texts)
            EXPECT_EQ(ours(format, t, t), theirs(format, t, t)) << format << " with " << t;
    // A '%' given as the argument must come out as plain text and not start another conversion.
    const int chars[] = {'A', 'z', ' ', '%', '0'};
    const char* const char_formats[] = {"%c", "%3c", "%-3c|", "[%c%c]"};
    for (const char* format : char_formats)
        for (int c : chars)
            EXPECT_EQ(ours(format, c, c), theirs(format, c, c)) << format << " with " << c;
    EXPECT_EQ(ours("%%"), theirs("%%"));
    // In "%%%d" the first two signs make one literal percent and the third starts the conversion,
    // so the text ends in "%5".
    EXPECT_EQ(ours("100%% done %%%d", 5), theirs("100%% done %%%d", 5));
}

// Long lines with mixed conversions check that each one takes its own argument in order. 131072 is
// 0x20000, too large for 16 bits.
TEST(DosRuntimeFormat, TheProgramsOwnLinesMatchTheHostLibrary) {
    EXPECT_EQ(ours("Run %d/%d   Chip U%d   Pattern %s   %s", 2, 99, 5, "addr^data", "write"),
              theirs("Run %d/%d   Chip U%d   Pattern %s   %s", 2, 99, 5, "addr^data", "write"));
    const char* first =
        "  first: page %d  off 0x%04X  wrote 0x%02X  read 0x%02X   (AND=0x%02X OR=0x%02X "
        "bad=0x%02X)\n";
    EXPECT_EQ(ours(first, 255, 0x3FFF, 0xAA, 0x2A, 0x00, 0xFF, 0x80),
              theirs(first, 255, 0x3FFF, 0xAA, 0x2A, 0x00, 0xFF, 0x80));
    EXPECT_EQ(ours("Bank %d  U%d  %s : %ld errors\n", 7, 9, "512K", 131072L),
              theirs("Bank %d  U%d  %s : %ld errors\n", 7, 9, "512K", 131072L));
}

// The full text has 50 characters, and that is the return value for every size, even 0, where
// nothing may be written. Size 10 keeps "Card at 0" and a terminator; sizes from 52 up hold
// everything.
TEST(DosRuntimeFormat, BoundedOutputTruncatesAndCountsLikeTheHostLibrary) {
    const char* format = "Card at 0x%X has legacy firmware (BUILD_ID=0x%02X).";
    for (size_t size : {0, 1, 2, 10, 40, 52, 53, 54, 200}) {
        char mine[256], host[256];
        // Both arrays start with the same filler, because the comparison covers all 256 bytes and
        // unwritten ones would otherwise hold indeterminate values.
        memset(mine, '#', sizeof mine);
        memset(host, '#', sizeof host);
        int n_mine = ours_bounded(mine, size, format, 0x268, 7);
        int n_host = snprintf(host, size, format, 0x268, 7);
        EXPECT_EQ(n_mine, n_host) << "size " << size;
        // Both the kept text and the untouched bytes after it must agree.
        EXPECT_EQ(memcmp(mine, host, sizeof mine), 0) << "size " << size;
    }
}

// With no size argument the caller must provide the room: "MXBRD-11_V120" needs 13 characters and
// a terminator. The filler after that must stay as it was.
TEST(DosRuntimeFormat, SprintfWritesTheWholeTextAndItsTerminator) {
    char mine[32], host[32];
    memset(mine, '#', sizeof mine);
    memset(host, '#', sizeof host);
    EXPECT_EQ(dosrt::sprintf(mine, "MXBRD-11_V%d%d0", 1, 2),
              sprintf(host, "MXBRD-11_V%d%d0", 1, 2));
    EXPECT_EQ(memcmp(mine, host, sizeof mine), 0);
}

// The base decides where a number stops. "268" in base 8 gives 22 and stops at the 8, "1e5" is 485
// in base 16 but 1 in base 10, and base 0 reads "0755" as octal 493. The longest texts test
// clamping at the limits of long.
TEST(DosRuntimeNumbers, StrtolMatchesTheHostLibrary) {
    const char* const texts[] = {"",
                                 "0",
                                 "268",
                                 "0x268",
                                 "0X1f",
                                 "  42",
                                 "\t-17",
                                 "+5",
                                 "-",
                                 "0x",
                                 "0xg",
                                 "7x",
                                 "zz",
                                 "10268",
                                 "019",
                                 "0755",
                                 "-0x10",
                                 " \n\v\f\r9",
                                 "2147483647",
                                 "-2147483648",
                                 "9223372036854775807",
                                 "9223372036854775808",
                                 "-9223372036854775808",
                                 "-9223372036854775809",
                                 "ffff",
                                 "1e5"};
    for (int base : {0, 8, 10, 16, 36}) {
        for (const char* t : texts) {
            char* end_mine = nullptr;
            char* end_host = nullptr;
            long v_mine = dosrt::strtol(t, &end_mine, base);
            long v_host = strtol(t, &end_host, base);
            EXPECT_EQ(v_mine, v_host) << '"' << t << "\" base " << base;
            // The end pointer is compared as an offset into the text. When no digits are found, as
            // with "-", it must point back at the start, giving 0.
            EXPECT_EQ(end_mine - t, end_host - t) << '"' << t << "\" base " << base;
        }
    }
    // These values all fit in an int, since the C standard leaves atoi undefined beyond that
    // range.
    for (const char* t : {"0", "5", "  12abc", "-3", "99", "x7", "2147483647", "-2147483648"})
        EXPECT_EQ(dosrt::atoi(t), atoi(t)) << t;
}

// The C library promises only the sign of a comparison result, so both sides are reduced to -1, 0
// or 1 before they are compared.
int sign(int v) { return (v > 0) - (v < 0); }

TEST(DosRuntimeStrings, ComparesMatchTheHostLibraryInSign) {
    struct Pair {
        const char* a;
        const char* b;
    };
    // "[" and "{", like "@" and "`", differ only in the bit that separates upper from lower case,
    // yet they are not letters and must stay unequal. "\xe9" must sort above "a", which fails if
    // bytes are compared as signed.
    const Pair pairs[] = {{"/B268", "/B"}, {"/b268", "/B"}, {"/r:5", "/R:"}, {"/R5", "/R:"},
                          {"/", "/B"},     {"", ""},        {"abc", "ABD"},  {"[", "{"},
                          {"/?", "/?"},    {"/?x", "/?"},   {"a", "b"},      {"\xe9", "a"},
                          {"@", "`"},      {"Z", "z"}};
    for (const Pair& p : pairs) {
        EXPECT_EQ(sign(dosrt::strcmp(p.a, p.b)), sign(strcmp(p.a, p.b))) << p.a << " " << p.b;
        EXPECT_EQ(dosrt::strlen(p.a), strlen(p.a));
        // The length limits the comparison: "/b268" and "/B" are equal over 2 characters but not
        // over 3, and a length of 0 makes any pair equal.
        for (size_t n : {0, 1, 2, 3, 10})
            EXPECT_EQ(sign(dosrt::strnicmp(p.a, p.b, n)), sign(strncasecmp(p.a, p.b, n)))
                << p.a << " " << p.b << " " << n;
    }
}

TEST(DosRuntimeMemory, CopiesFillsAndComparesLikeTheHostLibrary) {
    unsigned char start[64];
    // Multiplying by 7 gives 64 different byte values, so a byte copied from the wrong place shows
    // up.
    for (int i = 0; i < 64; i++) start[i] = (unsigned char)(i * 7 + 1);
    struct Move {
        int dest, src, n;
    };
    // Overlaps both ways, adjacent ranges and empty moves.
    const Move moves[] = {{0, 10, 20}, {10, 0, 20}, {5, 6, 30}, {6, 5, 30},
                          {0, 32, 32}, {32, 0, 32}, {3, 3, 9},  {7, 1, 0}};
    // Each move starts from fresh copies. For {10, 0, 20} a plain forward copy would overwrite
    // bytes 10 to 19 before reading them, while {0, 10, 20} has the opposite need. Offsets plus
    // length must stay within 64.
    for (const Move& m : moves) {
        unsigned char mine[64], host[64];
        memcpy(mine, start, 64);
        memcpy(host, start, 64);
        EXPECT_EQ(dosrt::memmove(mine + m.dest, mine + m.src, m.n), mine + m.dest);
        memmove(host + m.dest, host + m.src, m.n);
        EXPECT_EQ(memcmp(mine, host, 64), 0) << m.dest << " " << m.src << " " << m.n;
    }
    unsigned char mine[64], host[64];
    memcpy(mine, start, 64);
    memcpy(host, start, 64);
    // The copy fills bytes 40 to 56 and the fill below covers 2 to 12, so neither hides a mistake
    // in the other.
    EXPECT_EQ(dosrt::memcpy(mine + 40, start + 3, 17), mine + 40);
    memcpy(host + 40, start + 3, 17);
    EXPECT_EQ(dosrt::memset(mine + 2, 0x1A5, 11), mine + 2);  // only the low byte counts
    memset(host + 2, 0x1A5, 11);
    EXPECT_EQ(memcmp(mine, host, 64), 0);
    // Bytes 0 and 1 are untouched, so start and mine are equal for lengths 0 and 1. At 13 they
    // differ from byte 2 on, where 15 meets 0xA5 and the result is negative.
    for (int n : {0, 1, 13, 64}) {
        EXPECT_EQ(dosrt::memcmp(mine, host, n), 0);
        EXPECT_EQ(sign(dosrt::memcmp(start, mine, n)), sign(memcmp(start, mine, n))) << n;
    }
}

// The values sit around the 32-bit boundary and the top bit, where a division built from 32-bit
// halves has to carry or borrow between them.
TEST(DosRuntimeDivision, SixtyFourBitHelpersMatchTheHardware) {
    const uint64_t values[] = {0,
                               1,
                               2,
                               3,
                               10,
                               0xFFFFFFFFull,
                               0x100000000ull,
                               0x123456789ABCDEFull,
                               0x7FFFFFFFFFFFFFFFull,
                               0x8000000000000000ull,
                               0xFFFFFFFFFFFFFFFFull,
                               1000000007ull};
    for (uint64_t a : values) {
        for (uint64_t b : values) {
            if (b == 0) continue;
            EXPECT_EQ(dosrt::__udivdi3(a, b), a / b) << a << " / " << b;
            EXPECT_EQ(dosrt::__umoddi3(a, b), a % b) << a << " % " << b;
            // The same bit patterns are used again as signed numbers: all ones becomes -1, and the
            // lone top bit becomes INT64_MIN. Dividing that by -1 would need 2^63, one more than
            // int64_t can hold.
            int64_t sa = (int64_t)a, sb = (int64_t)b;
            if (sa == INT64_MIN && sb == -1) continue;  // overflows in hardware too
            EXPECT_EQ(dosrt::__divdi3(sa, sb), sa / sb) << sa << " / " << sb;
            EXPECT_EQ(dosrt::__moddi3(sa, sb), sa % sb) << sa << " % " << sb;
        }
    }
}

// A run of separators yields no empty words, and leading or trailing ones are dropped. Commas and
// semicolons do not separate, so "a,b;c" stays one word.
TEST(DosRuntimeArgs, TheCommandTailSplitsOnBlanksAndTabs) {
    struct Case {
        const char* tail;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"", {}},
        {" ", {}},
        {" /?", {"/?"}},
        {" /B268 5", {"/B268", "5"}},
        {"\t/b258\t\t/R:3  ", {"/b258", "/R:3"}},
        {"  *hello* -3 /h", {"*hello*", "-3", "/h"}},
        {"a,b;c", {"a,b;c"}},
    };
    for (const Case& c : cases) {
        // The tail is copied into a writable array because rt_split_words takes a non-const
        // buffer.
        char text[128];
        snprintf(text, sizeof text, "%s", c.tail);
        char* words[8];
        int n = dosrt::rt_split_words(text, words, 8);
        std::vector<std::string> got(words, words + n);
        EXPECT_EQ(got, c.words) << '"' << c.tail << '"';
    }
}

// The most words a command tail can hold: 63 after a blank in 126
// characters, 64 in 127 starting at once; the start code's capacity keeps
// every one.
TEST(DosRuntimeArgs, AFullCommandTailFitsTheStartCodesCapacity) {
    // A word stands wherever i % 2 equals first. For 126 characters that means positions 1, 3 up
    // to 125, which is 63 words; for 127 it means 0, 2 up to 126, which is 64.
    const struct { int length, first, words; } cases[] = {{126, 1, 63}, {127, 0, 64}};
    for (const auto& c : cases) {
        char text[128] = {};
        for (int i = 0; i < c.length; i++) text[i] = i % 2 == c.first ? (char)('0' + i % 10) : ' ';
        // One slot more than the limit, preset to null, shows whether anything is written past the
        // last word.
        char* words[dosrt::RT_TAIL_MAX_WORDS + 1] = {};
        int n = dosrt::rt_split_words(text, words, dosrt::RT_TAIL_MAX_WORDS);
        // This has to stop the test on a mismatch, because n is used as an index below and a count
        // of 0 would read before the array.
        ASSERT_EQ(n, c.words) << c.length;
        // The last word's digit comes from its position: 125 gives '5' and 126 gives '6'.
        int last = c.length - 1;
        EXPECT_EQ(words[n - 1][0], (char)('0' + last % 10)) << c.length;
        EXPECT_EQ(words[n], nullptr);
    }
}

// The limit is 3 and the array has a fourth slot as a guard. The return value counts stored words,
// 3 and not 5, and the last one kept must still end at its own blank, giving "3" rather than "3 4
// 5".
TEST(DosRuntimeArgs, WordsBeyondTheLimitAreDroppedNotWritten) {
    char text[] = "1 2 3 4 5";
    char* words[4] = {nullptr, nullptr, nullptr, nullptr};
    EXPECT_EQ(dosrt::rt_split_words(text, words, 3), 3);
    EXPECT_STREQ(words[2], "3");
    EXPECT_EQ(words[3], nullptr);
}

}  // namespace
