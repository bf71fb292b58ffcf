// The list of fault kinds in docs/bench.md, made from the bench's fault tables so
// that it says what --help says: prints the list, writes it into the file
// between its markers (--write FILE), or fails while the file's list
// differs (--check FILE).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "bench/fault_options.h"

namespace {

const char BEGIN[] =
    "<!-- fault kinds: made by tools/fault-kinds from bench/fault_options.cpp -->\n";
const char END[] = "<!-- end of fault kinds -->\n";

// A table cell: a '|' would end it.
std::string cell(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '|' ? std::string("\\|") : std::string(1, c);
    return out;
}

std::string table(const char* option, BenchFaultGroup group) {
    std::string text = std::string("| `") + option + "` | What the fault does |\n|---|---|\n";
    for (const BenchFaultKind& k : bench_fault_kinds(group))
        text += "| `" + cell(k.word) + "` | " + cell(k.description) + " |\n";
    return text;
}

std::string section() {
    return std::string(BEGIN) + table("--fault BANK:KIND", BENCH_CHIP_FAULTS) + "\n" +
           table("--card-fault KIND", BENCH_BOARD_FAULTS) + END;
}

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return bool(in);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1) {
        std::fputs(section().c_str(), stdout);
        return 0;
    }
    bool write = argc == 3 && std::strcmp(argv[1], "--write") == 0;
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!write && !check) {
        std::fprintf(stderr, "usage: %s [--write FILE | --check FILE]\n", argv[0]);
        return 64;
    }
    std::string text;
    if (!read_file(argv[2], text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 66;
    }
    size_t begin = text.find(BEGIN), end = text.find(END);
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        std::fprintf(stderr, "%s: %s has no list of fault kinds between its markers\n", argv[0],
                     argv[2]);
        return 65;
    }
    std::string now = text.substr(begin, end + std::strlen(END) - begin);
    if (check) {
        if (now == section()) return 0;
        std::fprintf(stderr,
                     "%s: the fault kinds in %s differ from the bench's fault tables; "
                     "run tools/fault-kinds to write them anew. They should read:\n%s",
                     argv[0], argv[2], section().c_str());
        return 1;
    }
    text.replace(begin, now.size(), section());
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 73;
    }
    return 0;
}
