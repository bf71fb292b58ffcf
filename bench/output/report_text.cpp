// Reading the fault report: the bank line starts a block, the first-fault
// line follows, every further line up to an empty one is the diagnosis.
// The card-level lines come before the first block, each "Card: " line
// with the lines indented under it; the thorough test's heading and blocks
// follow the bank blocks.
#include "bench/output/report_text.h"

#include <strings.h>

#include <cinttypes>
#include <cstdio>

namespace {

// A final line end adds no empty last line, while two line ends in a row give an empty one, which
// the block readers need as their stop. One CR before the LF is dropped, otherwise the blank line
// of a CR LF report would not count as empty.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// Takes off leading spaces only; a line of nothing but spaces becomes "".
std::string trimmed(const std::string& line) {
    size_t first = line.find_first_not_of(' ');
    return first == std::string::npos ? "" : line.substr(first);
}

bool read_bank_line(const std::string& line, BenchBankReport& r) {
    char size[16] = "";
    // Room for one character more than "errors", so a longer word such as "errorsX" is read in
    // full and fails the comparison.
    char tail[8] = "";
    // Bank 2  U4  1.5M : 2095104 errors
    if (sscanf(line.c_str(), "Bank %d  U%d  %15s : %" SCNd64 " %7s", &r.bank, &r.chip, size,
               &r.errors, tail) != 5)
        return false;
    r.size = size;
    return std::string(tail) == "errors";
}

bool read_first_line(const std::string& line, BenchBankReport& r) {
    // "  first: page 64  off 0x0000  wrote 0x00  read 0xFF   (AND=0xFF OR=0xFF bad=0xFF)"
    char close = 0;
    // The closing bracket is read as an eighth value because sscanf would return 7 whether or not
    // it followed the last number.
    return sscanf(line.c_str(),
                  "  first: page %u  off 0x%X  wrote 0x%X  read 0x%X   (AND=0x%X OR=0x%X "
                  "bad=0x%X%c",
                  &r.page, &r.offset, &r.wrote, &r.read, &r.and_mask, &r.or_mask, &r.bad,
                  &close) == 8 &&
           close == ')';
}

}  // namespace

std::vector<BenchBankReport> bench_read_report(const std::string& output) {
    std::vector<BenchBankReport> banks;
    std::vector<std::string> lines = lines_of(output);
    for (size_t i = 0; i < lines.size(); i++) {
        // A fresh record for each line, since a failed match may already have filled some fields.
        BenchBankReport r = {};
        if (!read_bank_line(lines[i], r)) continue;
        size_t next = i + 1;
        // A first-fault line that does not parse is not skipped: it becomes the first diagnosis
        // line and has_first stays false.
        if (next < lines.size() && read_first_line(lines[next], r)) {
            r.has_first = true;
            next++;
        }
        for (; next < lines.size() && !lines[next].empty(); next++)
            r.diagnosis.push_back(trimmed(lines[next]));
        banks.push_back(r);
        // `next` stands on the empty line or past the end, and the loop's own step then moves
        // beyond it.
        i = next;
    }
    return banks;
}

std::vector<std::string> bench_read_card_lines(const std::string& output) {
    std::vector<std::string> card;
    bool in_card = false;
    for (const std::string& line : lines_of(output)) {
        if (line.rfind("Card: ", 0) == 0)
            in_card = true;
        else if (line.rfind("      ", 0) != 0)
            in_card = false;
        // An empty line lacks the six-space indent, so it ends the group; indented lines with no
        // "Card: " line above them are left out.
        if (in_card) card.push_back(trimmed(line));
    }
    return card;
}

int64_t bench_card_line_errors(const std::string& line) {
    // The last " (" is taken, so brackets earlier in the sentence do no harm.
    size_t open = line.rfind(" (");
    if (open == std::string::npos) return 0;
    int64_t errors = 0;
    char word[16] = "";
    char close[3] = "";
    // "... held (1 error)."
    if (sscanf(line.c_str() + open, " (%" SCNd64 " %15[a-z]%2s", &errors, word, close) != 3)
        return 0;
    std::string w = word;
    bool counted = (w == "error" || w == "errors") && std::string(close) == ").";
    return counted ? errors : 0;
}

// `chip` may be changed even when the result is -1, so use it only after checking the result.
int bench_card_line_hidden_bank(const std::string& line, int& chip) {
    int bank = -1;
    char rest[16] = "";
    if (sscanf(line.c_str(), "Card: bank-mask bit %d reads 0, but U%d is %15[a-z]", &bank, &chip,
               rest) != 3 ||
        std::string(rest) != "fitted")
        return -1;
    // hidden_banks() uses the result as an index, so a bank number out of range must not get
    // through.
    return bank >= 0 && bank < 8 ? bank : -1;
}

int64_t bench_report_total_errors(const std::string& output) {
    // -1 means nothing was counted. A block of 8 errors and a card line of 1 go from -1 to 8 to 9;
    // a card line without a count leaves -1 as it is.
    int64_t total = -1;
    for (const BenchBankReport& bank : bench_read_report(output))
        total = (total < 0 ? 0 : total) + bank.errors;
    for (const std::string& line : bench_read_card_lines(output)) {
        int64_t errors = bench_card_line_errors(line);
        if (errors) total = (total < 0 ? 0 : total) + errors;
    }
    for (const BenchThoroughBank& bank : bench_read_thorough(output).banks)
        total = (total < 0 ? 0 : total) + bank.errors;
    return total;
}

std::string bench_read_frame_line(const std::string& output) {
    for (const std::string& line : lines_of(output))
        if (line.rfind("Frame test: ", 0) == 0) return line;
    return "";
}

BenchThoroughReport bench_read_thorough(const std::string& output) {
    BenchThoroughReport report;
    std::vector<std::string> lines = lines_of(output);
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].rfind("Thorough test: ", 0) == 0) report.heading = lines[i];
        BenchThoroughBank b = {};
        char size[16] = "", tail[8] = "";
        // Thorough  Bank 1  U3  1.0M : 8 errors
        if (sscanf(lines[i].c_str(), "Thorough  Bank %d  U%d  %15s : %" SCNd64 " %7s", &b.bank,
                   &b.chip, size, &b.errors, tail) != 5 ||
            std::string(tail) != "errors")
            continue;
        size_t next = i + 1;
        // Unlike the bank blocks, this line is known by its prefix alone and kept as text.
        if (next < lines.size() && lines[next].rfind("  first: ", 0) == 0)
            b.first = trimmed(lines[next++]);
        for (; next < lines.size() && !lines[next].empty(); next++)
            b.diagnosis.push_back(trimmed(lines[next]));
        report.banks.push_back(b);
        i = next;
    }
    return report;
}

namespace {

// The decimal number at the start of `text`, clamped to 1..99 on its full value.
int runs_of(const char* text) {
    bool negative = *text == '-';
    if (*text == '+' || *text == '-') text++;
    int value = 0;
    // Growth stops once the value passes 99, so a long number cannot overflow: "2500" goes 2, 25,
    // 250, stays there and gives 99.
    for (; *text >= '0' && *text <= '9'; text++)
        if (value <= 99) value = value * 10 + (*text - '0');
    if (negative || value < 1) return 1;
    return value > 99 ? 99 : value;
}

}  // namespace

// A later word replaces an earlier one. "/R:" without digits gives 1, not the default 3, and a
// bare word counts by its leading digits, so "12x" gives 12.
int bench_runs_requested(const std::vector<std::string>& program_words) {
    int runs = 3;
    for (const std::string& w : program_words) {
        if (strncasecmp(w.c_str(), "/R:", 3) == 0)
            runs = runs_of(w.c_str() + 3);
        else if (!w.empty() && w[0] >= '0' && w[0] <= '9')
            runs = runs_of(w.c_str());
    }
    return runs;
}

bool bench_thorough_requested(const std::vector<std::string>& program_words) {
    // "/T" must be the whole word or be followed by a colon; "/Tx" does not match.
    for (const std::string& w : program_words)
        if (strncasecmp(w.c_str(), "/T:", 3) == 0 || strcasecmp(w.c_str(), "/T") == 0) return true;
    return false;
}
