// The results file: the bench's inputs as given, the program's exit code
// and outcome, per bank what the printed report says (the bench does not
// look into the program), and the devices' counters.
#include "bench/output/results.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "bench/machine/frame_watch.h"
#include "bench/output/error_map.h"
#include "bench/output/output_file.h"
#include "bench/output/report_parts.h"
#include "bench/output/report_text.h"
#include "bench/output/shots.h"

namespace {

// The length of the well-formed UTF-8 sequence at `s[i]` (shortest form,
// no surrogate, at most U+10FFFF), 0 when the byte there starts none.
size_t utf8_length(const std::string& s, size_t i) {
    unsigned char c = (unsigned char)s[i];
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (size_t k = 1; k < n; k++)
        if (((unsigned char)s[i + k] & 0xC0) != 0x80) return 0;
    unsigned char c1 = (unsigned char)s[i + 1];
    if ((c == 0xE0 && c1 < 0xA0) || (c == 0xED && c1 >= 0xA0) || (c == 0xF0 && c1 < 0x90) ||
        (c == 0xF4 && c1 >= 0x90))
        return 0;
    return n;
}

// A JSON string of `text`: UTF-8 passes as it is; a control character is
// escaped, and so is each byte that is no part of well-formed UTF-8, as
// \uDCxx (xx the byte), the way Python's surrogateescape reads file names,
// so that a reader gets the exact bytes back.
std::string quoted(const std::string& text) {
    std::string q = "\"";
    for (size_t i = 0; i < text.size();) {
        unsigned char c = (unsigned char)text[i];
        char esc[8];
        if (c == '"' || c == '\\') {
            q += '\\';
            q += (char)c;
        } else if (c < 0x20 || c == 0x7F) {
            snprintf(esc, sizeof esc, "\\u%04X", c);
            q += esc;
        } else if (c < 0x80) {
            q += (char)c;
        } else if (size_t n = utf8_length(text, i)) {
            q.append(text, i, n);
            i += n;
            continue;
        } else {
            snprintf(esc, sizeof esc, "\\uDC%02X", c);
            q += esc;
        }
        i++;
    }
    return q + "\"";
}

std::string number(uint64_t n) { return std::to_string(n); }

// The wrong bytes an aborted run had counted for `bank`, as the frame's
// cycles show them; 0 when the frame was not watched.
uint64_t aborted_wrong(int bank) {
    const BenchErrorMap& map = bench_frame_watch_map();
    return map.watched ? bench_frame_watch_counted(map.banks[bank]) : 0;
}

std::string strings(const std::vector<std::string>& words) {
    std::string list = "[";
    for (size_t i = 0; i < words.size(); i++) list += (i ? ", " : "") + quoted(words[i]);
    return list + "]";
}

std::string card_json(const SimCardConfig& c) {
    if (!c.present) return "{\"present\": false}";
    return "{\"present\": true, \"base\": " + number(c.base) + ", \"hw\": " + number(c.hw_version) +
           ", \"build\": " + number(c.build_id) + ", \"banks\": " + number(c.bank_mask) +
           ", \"frame\": " + (c.frame_seg ? number(c.frame_seg) : "null") +
           ", \"dip\": " + number(c.dip_low) + ", \"dip_high\": " + number(c.dip_high) + "}";
}

// A bank's state as the bench can tell it: from the card's population, the
// report's blocks and how the program ended; after an abort, which prints
// no report, from the frame's cycles, as the board picture shows it.
const char* bank_state(int bank, bool installed, const BenchBankReport* reported,
                       const BenchOptions& options, const BenchOutcome& o) {
    if (!installed) return "empty";
    if (reported) return "failed";
    if (o.outcome == "PASS" || o.outcome == "errors found") return "passed";
    if (o.outcome == "aborted" && aborted_wrong(bank) > 0) return "failed";
    // The thorough test starts once every run is done: stopped there, the
    // program shows a bank its runs passed as passed.
    const BenchErrorMap& map = bench_frame_watch_map();
    if (o.outcome == "aborted" && map.watched && bench_thorough_requested(options.program_args) &&
        bench_frame_watch_runs_passed(map.banks[bank], bench_runs_requested(options.program_args)))
        return "passed";
    if (o.outcome == "aborted") return "aborted";
    if (o.program_status >= 0) return "untested";
    return "unknown";
}

// The "thorough" object: null when the program's words do not ask for the
// thorough test; else whether it ran to its end (its heading was printed,
// or the run passed), its heading and its banks.
std::string thorough_json(const std::vector<std::string>& program_words, const std::string& output,
                          int program_status) {
    if (!bench_thorough_requested(program_words)) return "null";
    BenchThoroughReport r = bench_read_thorough(output);
    bool completed = !r.heading.empty() || program_status == 0;
    std::string json = std::string("{\"completed\": ") + (completed ? "true" : "false") +
                       ", \"heading\": " + (r.heading.empty() ? "null" : quoted(r.heading)) +
                       ", \"banks\": [";
    for (size_t i = 0; i < r.banks.size(); i++) {
        const BenchThoroughBank& b = r.banks[i];
        json += std::string(i ? ", " : "") + "{\"bank\": " + number(b.bank) +
                ", \"chip\": " + quoted("U" + std::to_string(b.chip)) +
                ", \"errors\": " + std::to_string(b.errors) + ", \"first\": " + quoted(b.first) +
                ", \"diagnosis\": " + strings(b.diagnosis) + "}";
    }
    return json + "]}";
}

// The thorough test's block of `bank`, null when it has none.
const BenchThoroughBank* thorough_block(int bank, const BenchThoroughReport& thorough) {
    for (const BenchThoroughBank& b : thorough.banks)
        if (b.bank == bank) return &b;
    return nullptr;
}

std::string bank_json(int bank, const BenchOptions& options, const BenchBankReport* r,
                      const BenchOutcome& o) {
    const SimCardConfig& card = options.card;
    bool installed = card.present && (card.bank_mask >> bank & 1);
    const char* state = bank_state(bank, installed, r, options, o);
    // A bank that only the thorough test found at fault failed too: its
    // chip and diagnosis are that block's.
    BenchThoroughReport report = bench_read_thorough(o.output);
    const BenchThoroughBank* t = r ? nullptr : thorough_block(bank, report);
    int64_t thorough = t ? t->errors : 0;
    if (thorough) state = "failed";
    std::string errors = r                                ? std::to_string(r->errors)
                         : thorough                       ? std::to_string(thorough)
                         : std::string(state) == "passed" ? "0"
                         : std::string(state) == "failed" ? number(aborted_wrong(bank))
                                                          : "null";
    std::string json = "{\"bank\": " + number(bank) +
                       ", \"installed\": " + (installed ? "true" : "false") +
                       ", \"state\": " + quoted(state) + ", \"errors\": " + errors;
    if (r) {
        json += ", \"chip\": " + quoted("U" + std::to_string(r->chip)) +
                ", \"size\": " + quoted(r->size);
        if (r->has_first)
            json += ", \"first_fault\": {\"page\": " + number(r->page) +
                    ", \"offset\": " + number(r->offset) + ", \"wrote\": " + number(r->wrote) +
                    ", \"read\": " + number(r->read) + ", \"and\": " + number(r->and_mask) +
                    ", \"or\": " + number(r->or_mask) + ", \"bad\": " + number(r->bad) + "}";
        json += ", \"diagnosis\": " + strings(r->diagnosis);
    } else if (t) {
        json += ", \"chip\": " + quoted("U" + std::to_string(t->chip)) +
                ", \"diagnosis\": " + strings(t->diagnosis);
    }
    return json + "}";
}

// A fitted chip the bank mask hides has no block of its own: its card-level
// line (with the line under it) names the bank, the chip and its errors.
struct HiddenBank {
    int chip = 0;
    int64_t errors = 0;
    std::vector<std::string> lines;
};

std::vector<HiddenBank> hidden_banks(const std::vector<std::string>& card_lines) {
    std::vector<HiddenBank> hidden(SIMCARD_BANKS);
    HiddenBank* current = nullptr;
    for (const std::string& line : card_lines) {
        if (line.rfind("Card: ", 0) == 0) {
            int chip = 0;
            int bank = bench_card_line_hidden_bank(line, chip);
            current = bank >= 0 ? &hidden[bank] : nullptr;
            if (current) {
                current->chip = chip;
                current->errors = bench_card_line_errors(line);
            }
        }
        if (current) current->lines.push_back(line);
    }
    return hidden;
}

std::string hidden_bank_json(int bank, const SimCardConfig& card, const HiddenBank& h) {
    bool installed = card.present && (card.bank_mask >> bank & 1);
    return "{\"bank\": " + number(bank) + ", \"installed\": " + (installed ? "true" : "false") +
           ", \"state\": \"failed\", \"errors\": " + std::to_string(h.errors) +
           ", \"chip\": " + quoted("U" + std::to_string(h.chip)) +
           ", \"diagnosis\": " + strings(h.lines) + "}";
}

std::string shots_json() {
    std::string list = "[";
    for (const BenchShotResult& s : bench_shots_results()) {
        if (list.size() > 1) list += ", ";
        list += "{\"path\": " + quoted(bench_output_absolute(s.path)) +
                ", \"saved\": " + (s.saved ? "true" : "false") + ", \"note\": " + quoted(s.note) +
                "}";
    }
    return list + "]";
}

}  // namespace

std::string bench_results_json(const BenchOptions& options, const BenchOutcome& o) {
    std::vector<BenchBankReport> report = bench_read_report(o.output);
    const BenchCounts& c = o.counts;
    std::vector<std::string> keys = options.key_words;
    keys.insert(keys.end(), options.result_key_words.begin(), options.result_key_words.end());
    char seconds[32];
    snprintf(seconds, sizeof seconds, "%.3f", o.seconds);
    std::string j = "{\n";
    j += "  \"format\": \"banktest-bench-results\",\n";
    j += "  \"version\": " + number(BENCH_RESULTS_VERSION) + ",\n";
    j += "  \"bench_version\": " + quoted(BENCH_VERSION) + ",\n";
    j += "  \"started\": " + quoted(o.started) + ",\n";
    j += "  \"command_line\": " + strings(options.command_line) + ",\n";
    j += "  \"results_file\": " +
         (options.results_path.empty() ? "null"
                                       : quoted(bench_output_absolute(options.results_path))) +
         ",\n";
    j += "  \"inputs\": {\n";
    j += "    \"program\": " + quoted(options.dos ? "dos" : "native") + ",\n";
    j += "    \"dos_file\": " +
         (options.dos ? quoted(bench_output_absolute(options.dos_file)) : "null") + ",\n";
    j += "    \"card\": " + card_json(options.card) + ",\n";
    j += "    \"faults\": " + strings(options.fault_words) + ",\n";
    j += "    \"card_faults\": " + strings(options.card_fault_words) + ",\n";
    j += "    \"ram\": " + (options.ram_seg ? number(options.ram_seg) : "null") + ",\n";
    j += "    \"rom_font\": " +
         (options.rom_font_path.empty() ? "null"
                                        : quoted(bench_output_absolute(options.rom_font_path))) +
         ",\n";
    j += "    \"keys\": " + strings(keys) + ",\n";
    j += "    \"program_words\": " + strings(options.program_args) + ",\n";
    j += "    \"window\": " + std::string(o.windowed ? "true" : "false") + ",\n";
    j += "    \"bus_speed\": " + quoted(o.bus_speed == BENCH_BUS_ISA ? "isa" : "max") + "\n";
    j += "  },\n";
    j += "  \"exit_code\": " + std::to_string(o.exit_status) + ",\n";
    j += "  \"program_exit_code\": " +
         (o.program_status >= 0 ? std::to_string(o.program_status) : "null") + ",\n";
    j += "  \"outcome\": " + quoted(o.outcome) + ",\n";
    j += "  \"detail\": " + quoted(o.detail) + ",\n";
    j += "  \"total_errors\": " +
         (o.total_errors >= 0 ? std::to_string(o.total_errors) : std::string("null")) + ",\n";
    std::string frame_line = bench_read_frame_line(o.output);
    std::vector<std::string> card_lines = bench_read_card_lines(o.output);
    std::vector<HiddenBank> hidden = hidden_banks(card_lines);
    j += "  \"card_diagnosis\": " + strings(card_lines) + ",\n";
    j += "  \"frame_test\": " + (frame_line.empty() ? std::string("null") : quoted(frame_line)) +
         ",\n";
    j += "  \"named\": " + bench_named_parts_json(bench_read_named_parts(o.output)) + ",\n";
    j += "  \"thorough\": " + thorough_json(options.program_args, o.output, o.program_status) +
         ",\n";
    j += "  \"banks\": [\n";
    for (int bank = 0; bank < SIMCARD_BANKS; bank++) {
        const BenchBankReport* r = nullptr;
        for (const BenchBankReport& b : report)
            if (b.bank == bank) r = &b;
        std::string entry = !r && hidden[bank].chip
                                ? hidden_bank_json(bank, options.card, hidden[bank])
                                : bank_json(bank, options, r, o);
        j += "    " + entry + (bank + 1 < SIMCARD_BANKS ? ",\n" : "\n");
    }
    j += "  ],\n";
    j += "  \"keys_not_pressed\": " + strings(o.keys_not_pressed) + ",\n";
    j += "  \"faults_never_active\": " + strings(o.faults_never_active) + ",\n";
    j += "  \"wait_ended_by\": " + (o.wait_ended_by.empty() ? "null" : quoted(o.wait_ended_by)) +
         ",\n";
    j += "  \"not_written\": " + strings(o.not_written) + ",\n";
    j += "  \"error_map_file\": " +
         (options.error_map_path.empty() ? "null"
                                         : quoted(bench_output_absolute(options.error_map_path))) +
         ",\n";
    j += "  \"error_map\": " + bench_error_map_json(options) + ",\n";
    j += "  \"screenshots\": " + shots_json() + ",\n";
    j += "  \"seconds\": " + std::string(seconds) + ",\n";
    j += "  \"bus_cycles\": {\"exact\": " + std::string(c.exact ? "true" : "false") +
         ", \"total\": " + number(c.bus_cycles) + ", \"ports\": " + number(c.port_cycles) +
         ", \"card_port_reads\": " + number(c.card_port_reads) +
         ", \"card_port_writes\": " + number(c.card_port_writes) +
         ", \"frame_reads\": " + number(c.frame_reads) +
         ", \"frame_writes\": " + number(c.frame_writes) +
         ", \"video_reads\": " + number(c.video_reads) +
         ", \"video_writes\": " + number(c.video_writes) + "},\n";
    j += "  \"page_writes\": " + number(c.page_writes) + "\n";
    j += "}\n";
    return j;
}

bool bench_results_write(const std::string& path, const BenchOptions& options,
                         const BenchOutcome& outcome, std::string& error) {
    std::string json = bench_results_json(options, outcome);
    return bench_output_write(
        path,
        [&json](FILE* file, std::string& reason) {
            if (fwrite(json.data(), 1, json.size(), file) == json.size()) return true;
            reason = strerror(errno ? errno : EIO);
            return false;
        },
        error);
}
