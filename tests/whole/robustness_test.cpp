// Property test: a card that answers with random register bytes and random
// memory behaviour, seed by seed. Whatever it answers, the program ends with
// one of its exit codes within a bounded number of bus cycles, its output is
// one of its messages or a well-formed report, and the grand total of the
// test equals the sum of the bank totals.
#include <gtest/gtest.h>
#include <regex.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "card/card.h"
#include "memtest/evidence.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "memtest/test_state.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"
#include "tests/bench_harness.h"
#include "tests/random_card.h"

namespace {

// Sets up the machine without the bench's card and puts the random card on it.
BenchOptions attach_random_card(uint64_t seed, std::vector<std::string> program_words) {
    std::vector<std::string> words = {"--no-card", "--"};
    words.insert(words.end(), program_words.begin(), program_words.end());
    BenchOptions options = setup_bench(words);
    std::memset(random_card.mem, 0, sizeof random_card.mem);
    random_card.rng = seed * 0x2545F4914F6CDD1Dull + 1;
    static const uint16_t BASES[] = {0x268, 0x208, 0x218, 0x258, 0x268, 0x208, 0x218, 0x300};
    random_card.base = BASES[random_next_byte() % 8];
    random_card.sig_ok_percent = (uint8_t)(random_next_byte() % 4 ? 100 : 60);
    // Few banks, so that a seed stays quick; bank 0 most of the time.
    random_card.mask =
        (uint8_t)((random_next_byte() % 8 ? 0x01 : 0) | (1u << (random_next_byte() % 8)));
    for (int b = 0; b < 8; b++) {
        random_card.mode[b] = (BankMode)(random_next_byte() % 6);
        // The frame test needs bank 0 to hold its byte; let it, mostly.
        if (b == 0 && random_next_byte() % 6) random_card.mode[b] = MODE_HEALTHY;
        random_card.constant[b] = random_next_byte();
        random_card.stuck_and[b] = random_next_byte() | random_next_byte();
        random_card.stuck_or[b] = random_next_byte() & random_next_byte();
    }
    random_card.page = 0;
    random_card.page_writes = 0;
    simcon.page_writes = [] { return random_card.page_writes; };
    // Eight banks, 99 runs: far beyond what one seed may take.
    random_card.frame_cycles = 0;
    random_card.cycle_limit = 8ull * 5 * 2 * 512 * 1024 * 99;
    simbus_claim_ports(random_card.base, (uint16_t)(random_card.base + 7), random_card_in,
                       random_card_out, nullptr);
    uint8_t frames = random_next_byte() % 4;  // bit 0: D000h, bit 1: E000h
    if (random_next_byte() % 4) frames |= 1;
    if (frames & 1) simbus_claim_mem(0xD0000, 0xD3FFF, random_frame_read, random_frame_write, 0);
    if (frames & 2) simbus_claim_mem(0xE0000, 0xE3FFF, random_frame_read, random_frame_write, 0);
    if (random_next_byte() % 5 == 0) {
        SimScriptedKey esc = {{27, 0}, 1, 1 + random_next_byte() * 3u};
        simcon.script.push_back(esc);
    }
    return options;
}

// Whether all of `text` matches the extended regular expression `pattern`;
// `groups` gets the whole match and each group's text.
bool full_match(const std::string& text, const char* pattern,
                std::vector<std::string>* groups = nullptr) {
    regex_t re;
    std::string anchored = std::string("^") + pattern + "$";
    if (regcomp(&re, anchored.c_str(), REG_EXTENDED) != 0) {
        ADD_FAILURE() << "bad pattern " << pattern;
        return false;
    }
    std::vector<regmatch_t> m(re.re_nsub + 1);
    bool matched = regexec(&re, text.c_str(), m.size(), m.data(), 0) == 0;
    regfree(&re);
    if (matched && groups) {
        groups->clear();
        for (const regmatch_t& g : m)
            groups->push_back(g.rm_so < 0 ? "" : text.substr(g.rm_so, g.rm_eo - g.rm_so));
    }
    return matched;
}

// Checks that `text` is, line by line, the fault report, and returns the
// sum of the bank totals it names.
long check_report(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    std::vector<std::string> lines;
    while (std::getline(in, line)) lines.push_back(line);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    size_t i = 0;
    auto next = [&]() { return i < lines.size() ? lines[i++] : std::string("<missing>"); };
    EXPECT_EQ(next(), "BANKTEST - detailed fault report");
    EXPECT_TRUE(
        full_match(next(), R"(Card 0x[0-9A-F]+   HW v[0-9]+\.[0-9]+   FW v[0-9]+\.[0-9]+)"));
    EXPECT_EQ(next(), "");
    // The card-level lines, when there are any: each finding and what to
    // check, then an empty line.
    int card_lines = 0;
    while (i < lines.size() && lines[i].rfind("Card: ", 0) == 0) {
        next();
        card_lines++;
        EXPECT_EQ(next().rfind("      Check ", 0), 0u);
    }
    if (card_lines) {
        EXPECT_EQ(next(), "");
    }
    const char* bank_line = R"(Bank ([0-7])  U([2-9])  ([0-9]\.[0-9]M) : ([0-9]+) errors)";
    const char* first_line =
        R"(  first: page ([0-9]+)  off 0x([0-9A-F]{4})  wrote 0x[0-9A-F]{2}  read 0x[0-9A-F]{2}   )"
        R"(\(AND=0x[0-9A-F]{2} OR=0x[0-9A-F]{2} bad=0x[0-9A-F]{2}\))";
    const char* stuck_line = R"(  -> data bit\(s\) stuck:( D[0-7]=stuck-(high|low))+)";
    long sum = 0;
    int last_bank = -1;
    while (i < lines.size() && lines[i].rfind("Bank ", 0) == 0) {
        std::vector<std::string> m;
        std::string bank = next();
        EXPECT_TRUE(full_match(bank, bank_line, &m)) << bank;
        if (m.size() == 5) {
            int b = std::stoi(m[1]);
            EXPECT_GT(b, last_bank) << "blocks in bank order";
            last_bank = b;
            EXPECT_EQ(std::stoi(m[2]), b + 2);
            long errors = std::stol(m[4]);
            EXPECT_GT(errors, 0);
            EXPECT_EQ(errors, bank_errors[b]);
            sum += errors;
        }
        std::string first = next();
        std::vector<std::string> f;
        EXPECT_TRUE(full_match(first, first_line, &f)) << first;
        if (f.size() == 3 && last_bank >= 0) {
            EXPECT_EQ(std::stoi(f[1]) / 32, last_bank) << "the first fault lies in its bank";
            EXPECT_LT(std::stoul(f[2], nullptr, 16), 0x4000u);
        }
        // The diagnosis: its first line, then what to check, indented.
        std::string row = next();
        EXPECT_EQ(row.rfind("  -> ", 0), 0u) << row;
        if (row.find("the card line above") != std::string::npos) {
            EXPECT_GT(card_lines, 0) << row;
        }
        if (row.rfind("  -> data bit(s) stuck:", 0) == 0) {
            EXPECT_TRUE(full_match(row, stuck_line));
        }
        while (i < lines.size() && lines[i].rfind("     ", 0) == 0) next();
        EXPECT_EQ(next(), "");
    }
    EXPECT_TRUE(last_bank >= 0 || card_lines > 0)
        << "a failed test reports at least one bank or a card-level finding";
    if (last_bank < 0) {  // no bank block: no closing note either
        EXPECT_EQ(lines.size(), i) << text;
        return sum;
    }
    EXPECT_EQ(next(), "Note: all banks share A/D/OE/WE; only CE is per-bank.");
    EXPECT_EQ(lines.size(), i + 4) << text;
    return sum;
}

const char* const CONSOLE_MESSAGES[] = {
    "No KX77 MEMORIX card found in system.\n",
};

class RandomCardSeed : public ::testing::TestWithParam<int> {};

TEST_P(RandomCardSeed, ProgramEndsWellFormed) {
    BenchOptions options = attach_random_card(GetParam(), {"/R:1"});
    std::string text;
    int code = -1;
    try {
        code = run_program(options, &text);
    } catch (const SimError& e) {
        text = testing::internal::GetCapturedStdout();
        FAIL() << e.what();
    }
    char line[120];
    switch (code) {
        case 0:
        case 4:
            EXPECT_EQ(text, "");
            break;
        case 1:
            if (text != CONSOLE_MESSAGES[0]) {
                long sum = check_report(text);
                long all = 0;
                for (int b = 0; b < 8; b++) {
                    // A chip the mask hides counts one error and has no block.
                    EXPECT_EQ(bank_faults[b].valid != 0 || bank_evidence[b].hidden != 0,
                              bank_errors[b] > 0)
                        << "bank " << b;
                    if (bank_evidence[b].hidden) sum += bank_errors[b];
                    all += bank_errors[b];
                }
                EXPECT_EQ(sum, all);
            }
            break;
        case 2:
            snprintf(line, sizeof line,
                     "Card at 0x%X has legacy firmware (BUILD_ID=0x%02X).\n"
                     "BANKTEST requires v0.8+ CPLD firmware.\n",
                     random_card.base, card_info.build_id);
            EXPECT_LT(card_info.build_id, 8);
            EXPECT_EQ(text, line);
            break;
        case 3:
            snprintf(line, sizeof line,
                     "Card at 0x%X: no page frame detected.\n"
                     "Check DIP5/DIP6 setting and Bank 0 population.\n"
                     "Frame test: ",
                     random_card.base);
            EXPECT_EQ(text.substr(0, strlen(line)), line);
            EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
            break;
        default:
            ADD_FAILURE() << "exit code " << code;
    }
}

TEST_P(RandomCardSeed, GrandTotalIsTheSumOfBankTotals) {
    attach_random_card(GetParam() + 1000, {});
    uint16_t base = 0;
    for (uint16_t b : CANDIDATE_BASES)
        if (card_probe(b)) {
            base = b;
            break;
        }
    if (!base || !card_identify(base)) return;
    card_info.frame_seg = card_find_frame();
    if (!card_info.frame_seg) return;
    int32_t total = test_run_all(1);
    if (total < 0) return;  // aborted: the totals need not add up
    long sum = 0;
    for (int b = 0; b < 8; b++) {
        sum += bank_errors[b];
        ChipState want = bank_errors[b]                     ? CHIP_FAILED
                         : ((card_info.bank_mask >> b) & 1) ? CHIP_PASSED
                                                            : CHIP_EMPTY;
        EXPECT_EQ(chip_state[b], want) << "bank " << b;
    }
    // A DIP switch that disagrees with the card is one error of no bank.
    EXPECT_EQ(total, sum + (card_dip_disagreement() ? 1 : 0));
    EXPECT_EQ(steps_done, steps_total);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomCardSeed, testing::Range(1, 41),
                         [](const testing::TestParamInfo<int>& info) {
                             return "seed_" + std::to_string(info.param);
                         });

}  // namespace
