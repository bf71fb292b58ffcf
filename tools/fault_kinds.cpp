// The lists of fault kinds in the documents, made from the bench's fault
// tables so that they say what --help says: the README's names of the kinds
// and the table of every kind with its description (docs/bench.md); and the
// README's table of exit codes, from the bench's table of them. Prints
// both, writes them into a file between their markers (--write FILE), or
// fails while a file's lists differ (--check FILE); --names prints the
// kinds' names alone; --unused-phrases reads reports from standard input
// (each ended by a form feed on a line of its own) and prints the report
// phrases the results file reads that none of them printed.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/cli/fault_options.h"
#include "bench/cli/exit_codes.h"
#include "bench/output/report_parts.h"

namespace {

// A list between its two marker lines.
struct Section {
    const char* begin;
    const char* end;
    std::string (*make)();
};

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

std::string tables() {
    return table("--fault BANK:KIND", BENCH_CHIP_FAULTS) + "\n" +
           table("--card-fault KIND", BENCH_BOARD_FAULTS);
}

// A list item of `lead` and the names of the kinds, wrapped at 90 columns.
std::string names(const std::string& lead, BenchFaultGroup group, const char* tail) {
    std::vector<BenchFaultKind> kinds = bench_fault_kinds(group);
    std::string text, line = "- " + lead;
    for (size_t i = 0; i < kinds.size(); i++) {
        std::string word = "`" + kinds[i].name + "`" + (i + 1 < kinds.size() ? "," : tail);
        if (line.size() + 1 + word.size() > 90) {
            text += line + "\n";
            line = " ";
        }
        line += " " + word;
    }
    return text + line + "\n";
}

std::string name_lists() {
    return names("`--fault BANK:KIND[:ARGS][@pages=N[-M]]` makes one bank's chip faulty:",
                 BENCH_CHIP_FAULTS, ". One per bank.") +
           names("`--card-fault KIND[:ARGS][@pages=N[-M]]` gives the board a fault:",
                 BENCH_BOARD_FAULTS, ". Up to 8.");
}

std::string exit_codes() { return bench_exit_codes_table(); }

const Section SECTIONS[] = {
    {"<!-- fault kinds: made by tools/fault-kinds from bench/cli/fault_options.cpp -->\n",
     "<!-- end of fault kinds -->\n", tables},
    {"<!-- fault kind names: made by tools/fault-kinds from bench/cli/fault_options.cpp -->\n",
     "<!-- end of fault kind names -->\n", name_lists},
    {"<!-- exit codes: made by tools/fault-kinds from bench/cli/exit_codes.cpp -->\n",
     "<!-- end of exit codes -->\n", exit_codes},
};

bool read_file(const char* path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    text = s.str();
    return bool(in);
}

// `text` with every list it has made anew; false when it has none.
bool remake(std::string& text) {
    bool found = false;
    for (const Section& sec : SECTIONS) {
        size_t begin = text.find(sec.begin);
        if (begin == std::string::npos) continue;
        size_t from = begin + std::strlen(sec.begin), end = text.find(sec.end, from);
        if (end == std::string::npos) return false;
        text.replace(from, end - from, sec.make());
        found = true;
    }
    return found;
}

// One line per kind: the option that takes it and its name, for the tools
// that must know every kind (tools/fault-coverage).
void print_names() {
    for (const BenchFaultKind& k : bench_fault_kinds(BENCH_CHIP_FAULTS))
        std::printf("--fault %s\n", k.name.c_str());
    for (const BenchFaultKind& k : bench_fault_kinds(BENCH_BOARD_FAULTS))
        std::printf("--card-fault %s\n", k.name.c_str());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--names") == 0) {
        print_names();
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--unused-phrases") == 0) {
        std::stringstream all;
        all << std::cin.rdbuf();
        std::vector<std::string> reports;
        std::string report, line;
        while (std::getline(all, line)) {
            if (line == "\f") {
                reports.push_back(report);
                report.clear();
            } else {
                report += line + "\n";
            }
        }
        if (!report.empty()) reports.push_back(report);
        for (const std::string& phrase : bench_phrases_unused(reports))
            std::printf("%s\n", phrase.c_str());
        return 0;
    }
    if (argc == 1) {
        for (const Section& sec : SECTIONS)
            std::fputs((sec.begin + sec.make() + sec.end).c_str(), stdout);
        return 0;
    }
    bool write = argc == 3 && std::strcmp(argv[1], "--write") == 0;
    bool check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (!write && !check) {
        std::fprintf(stderr,
                     "usage: %s [--write FILE | --check FILE | --names | --unused-phrases]\n",
                     argv[0]);
        return 64;
    }
    std::string text;
    if (!read_file(argv[2], text)) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[2]);
        return 66;
    }
    std::string made = text;
    if (!remake(made)) {
        std::fprintf(stderr, "%s: %s has no list of fault kinds between its markers\n", argv[0],
                     argv[2]);
        return 65;
    }
    if (check) {
        if (made == text) return 0;
        std::fprintf(stderr,
                     "%s: the fault kinds in %s differ from the bench's fault tables; "
                     "run tools/fault-kinds to write them anew\n",
                     argv[0], argv[2]);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << made;
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 73;
    }
    return 0;
}
