// The bench's number parser: every digit is checked here, none is left to
// strtoul, which would take blanks, a sign and a second 0x prefix.
#include "bench/cli/number.h"

bool bench_parse_number(const std::string& text, uint64_t max, uint64_t& value) {
    size_t i = 0;
    uint64_t base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i == text.size()) return false;
    uint64_t n = 0;
    for (; i < text.size(); i++) {
        char c = text[i];
        uint64_t digit;
        if (c >= '0' && c <= '9')
            digit = (uint64_t)(c - '0');
        else if (base == 16 && c >= 'a' && c <= 'f')
            digit = (uint64_t)(c - 'a' + 10);
        else if (base == 16 && c >= 'A' && c <= 'F')
            digit = (uint64_t)(c - 'A' + 10);
        else
            return false;
        if (digit > max || n > (max - digit) / base) return false;
        n = n * base + digit;
    }
    value = n;
    return true;
}
