// Splitting of option values and their @pages=N suffix (see option_text.h).
#include "bench/cli/option_text.h"

#include <cstdio>

#include "bench/cli/number.h"

std::vector<std::string> bench_split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t pos = text.find(sep, start);
        parts.push_back(text.substr(start, pos == std::string::npos ? pos : pos - start));
        if (pos == std::string::npos) return parts;
        start = pos + 1;
    }
}

bool bench_take_pages_suffix(std::string& text, uint64_t& pages) {
    size_t at = text.rfind("@pages=");
    pages = 0;
    if (at == std::string::npos) return true;
    uint64_t n = 0;
    if (!bench_parse_number(text.substr(at + 7), 0xFFFFFFFFu, n) || n == 0) return false;
    pages = n;
    text.erase(at);
    return true;
}

std::string bench_printable(const std::string& text) {
    std::string shown;
    for (unsigned char c : text) {
        if (c == '\\')
            shown += "\\\\";
        else if (c == '\t')
            shown += "\\t";
        else if (c == '\n')
            shown += "\\n";
        else if (c == '\r')
            shown += "\\r";
        else if (c == 0x1B)
            shown += "\\e";
        else if (c < 0x20 || c == 0x7F) {
            char hex[8];
            snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        } else
            shown += (char)c;
    }
    return shown;
}
