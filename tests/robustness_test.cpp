// Property test: a card that answers with random register bytes and random
// memory behaviour, seed by seed. Whatever it answers, the program ends with
// one of its exit codes within a bounded number of bus cycles, its output is
// one of its messages or a well-formed report, and the grand total of the
// test equals the sum of the bank totals.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench_harness.h"
#include "card/card.h"
#include "memtest/fault.h"
#include "memtest/sequencer.h"
#include "simpc/dos_console.h"
#include "simpc/sim_error.h"

namespace {

// Puts a simulated card with seeded behaviour on the bus and lets the program loose on it.
// attach_random_card() resets the machine and the global card, draws its properties and claims
// ports and frames; from then on the handlers answer from that card. One test runs the whole
// program and matches its output to the exit code, with check_report() parsing a fault report. The
// other calls probe, identification, frame search and test run in that order and compares the
// totals. Setup and handlers share one generator, so an added draw changes everything a seed does
// after it.
uint64_t mix(uint64_t& state) {
    // The state moves on by a constant and the result is a scrambled copy of it, so a state of
    // zero works as well as any other.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// Chosen as a random number from 0 to 5, so the values must stay consecutive from zero, and the
// draw must change when a mode is added.
enum BankMode { MODE_HEALTHY, MODE_RANDOM, MODE_NOISE, MODE_CONSTANT, MODE_STUCK, MODE_ALIAS };

// A card whose every answer comes from a seeded generator: the signature
// mostly right, the other registers random on every read, each bank given
// a random behaviour, the frame at D000h, E000h, both or neither.
struct RandomCard {
    uint64_t rng;
    uint16_t base;
    uint8_t sig_ok_percent;
    uint8_t mask;  // what the bank-mask register answers most of the time
    // Last value written to the ports: bits 5 to 7 select the bank, bits 0 to 4 the 16 KB page in
    // it.
    uint8_t page;
    uint64_t page_writes;
    BankMode mode[8];
    // Used according to the bank's mode. A 0 in stuck_and holds a data bit low, a 1 in stuck_or
    // holds it high, and high wins where both apply.
    uint8_t constant[8], stuck_and[8], stuck_or[8];
    uint64_t cycle_limit;
    uint64_t frame_cycles;
    // Eight banks of 32 pages of 16 KB.
    uint8_t mem[8][512 * 1024];
};

// The handlers ignore their context pointer and work on this single object, so there can be one
// such card at a time.
RandomCard card;

uint8_t next_byte() { return (uint8_t)mix(card.rng); }

uint8_t random_card_in(void*, uint16_t port) {
    // The register is chosen by its distance from the base address, so the handler works at
    // whichever base was drawn.
    switch (port - card.base) {
        case 5:
            // At 60 percent a failed draw answers a random byte, which may still happen to be the
            // right one.
            return next_byte() % 100 < card.sig_ok_percent ? 0x4B : next_byte();
        case 6:
            return next_byte() % 100 < card.sig_ok_percent ? 0x58 : next_byte();
        case 4:
            // One read in 16 on average departs from the mask, so the program can see different
            // values on repeated reads.
            return next_byte() % 16 ? card.mask : (uint8_t)(next_byte() & 0x87);
        default:
            return next_byte();
    }
}

void random_card_out(void*, uint16_t, uint8_t value) {
    // The port is not looked at: a write to any of the eight registers selects the page.
    card.page = value;
    card.page_writes++;
}

// With page 0x25, address 0xD1234 becomes 5 * 0x4000 + 0x1234 = 0x15234 in bank 1. The segment is
// masked away, so frames at D000h and E000h show the same memory. The highest result is 524287,
// the last byte of a bank.
uint32_t cell(uint32_t addr) { return (uint32_t)(card.page & 31) * 16384 + (addr & 0x3FFF); }

void guard_cycles() {
    // Counts reads and writes of the frame, not port cycles. The exception leaves the program from
    // inside a bus cycle, the one way to end a loop that waits on this card.
    if (++card.frame_cycles > card.cycle_limit)
        throw SimError("the program does not come to an end");
}

uint8_t random_frame_read(void*, uint32_t addr) {
    guard_cycles();
    int bank = card.page >> 5;
    uint8_t stored = card.mem[bank][cell(addr)];
    // Faults other than the shared address are applied on reading only; the memory itself keeps
    // what was written.
    switch (card.mode[bank]) {
        case MODE_HEALTHY:
            return stored;
        case MODE_RANDOM:
            return next_byte();
        case MODE_NOISE:
            // About one read in 64 is disturbed, and even then the byte stays right if the second
            // draw is 0.
            return (next_byte() & 0x3F) ? stored : (uint8_t)(stored ^ next_byte());
        case MODE_CONSTANT:
            return card.constant[bank];
        case MODE_STUCK:
            // Stored 0x5A with stuck_and 0xF0 and stuck_or 0x01 reads as 0x50 | 0x01 = 0x51.
            return (uint8_t)((stored & card.stuck_and[bank]) | card.stuck_or[bank]);
        case MODE_ALIAS:
            // Ignores address bit 12, so offset 0x1234 returns the byte at 0x0234.
            return card.mem[bank][cell(addr) & ~0x1000u];
    }
    return stored;
}

void random_frame_write(void*, uint32_t addr, uint8_t value) {
    guard_cycles();
    int bank = card.page >> 5;
    uint32_t c = cell(addr);
    // Must clear the same bit as the read. A write to 0x1234 then replaces the byte at 0x0234, and
    // the test finds the later value there.
    if (card.mode[bank] == MODE_ALIAS) c &= ~0x1000u;
    card.mem[bank][c] = value;
}

// Sets up the machine without the bench's card and puts the random card on it.
BenchOptions attach_random_card(uint64_t seed, std::vector<std::string> program_words) {
    std::vector<std::string> words = {"--no-card", "--"};
    words.insert(words.end(), program_words.begin(), program_words.end());
    BenchOptions options = setup_bench(words);
    // The card is global, so its memory would otherwise carry over from the seed before.
    std::memset(card.mem, 0, sizeof card.mem);
    // Must come before the first next_byte(). The multiplier is odd, so different seeds give
    // different states.
    card.rng = seed * 0x2545F4914F6CDD1Dull + 1;
    // Repeated entries weight the choice: three addresses get two chances in eight, 0x258 and
    // 0x300 one each.
    static const uint16_t BASES[] = {0x268, 0x208, 0x218, 0x258, 0x268, 0x208, 0x218, 0x300};
    card.base = BASES[next_byte() % 8];
    card.sig_ok_percent = (uint8_t)(next_byte() % 4 ? 100 : 60);
    // Few banks, so that a seed stays quick; bank 0 most of the time.
    card.mask = (uint8_t)((next_byte() % 8 ? 0x01 : 0) | (1u << (next_byte() % 8)));
    for (int b = 0; b < 8; b++) {
        card.mode[b] = (BankMode)(next_byte() % 6);
        // The frame test needs bank 0 to hold its byte; let it, mostly.
        if (b == 0 && next_byte() % 6) card.mode[b] = MODE_HEALTHY;
        card.constant[b] = next_byte();
        // OR of two draws sets a bit in three cases of four, AND in one of four, so few data lines
        // are stuck on average.
        card.stuck_and[b] = next_byte() | next_byte();
        card.stuck_or[b] = next_byte() & next_byte();
    }
    card.page = 0;
    card.page_writes = 0;
    // Captures nothing and reads the global count each time it is called.
    simcon.page_writes = [] { return card.page_writes; };
    // Eight banks, 99 runs: far beyond what one seed may take.
    card.frame_cycles = 0;
    // The product is 4152360960, too large for a 32-bit int, so the first factor makes the whole
    // chain 64 bits wide.
    card.cycle_limit = 8ull * 5 * 2 * 512 * 1024 * 99;
    simbus_claim_ports(card.base, (uint16_t)(card.base + 7), random_card_in, random_card_out,
                       nullptr);
    uint8_t frames = next_byte() % 4;  // bit 0: D000h, bit 1: E000h
    // Forces D000h for three seeds in four on average, which leaves about one in 16 without any
    // frame.
    if (next_byte() % 4) frames |= 1;
    if (frames & 1) simbus_claim_mem(0xD0000, 0xD3FFF, random_frame_read, random_frame_write, 0);
    if (frames & 2) simbus_claim_mem(0xE0000, 0xE3FFF, random_frame_read, random_frame_write, 0);
    // About one seed in five gets a scripted Esc key, whose last number lies between 1 and 766.
    if (next_byte() % 5 == 0) {
        SimScriptedKey esc = {{27, 0}, 1, 1 + next_byte() * 3u};
        simcon.script.push_back(esc);
    }
    return options;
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
    // Returns a placeholder once the lines run out, so a report that is too short fails the
    // comparison instead of reading past the end.
    auto next = [&]() { return i < lines.size() ? lines[i++] : std::string("<missing>"); };
    EXPECT_EQ(next(), "BANKTEST - detailed fault report");
    EXPECT_TRUE(
        std::regex_match(next(), std::regex(R"(Card 0x[0-9A-F]+   HW v\d+\.\d+   FW v\d+\.\d+)")));
    EXPECT_EQ(next(), "");
    static const std::regex bank_line(R"(Bank ([0-7])  U([2-9])  (\d\.\dM) : (\d+) errors)");
    static const std::regex first_line(
        R"(  first: page (\d+)  off 0x([0-9A-F]{4})  wrote 0x[0-9A-F]{2}  read 0x[0-9A-F]{2}   )"
        R"(\(AND=0x[0-9A-F]{2} OR=0x[0-9A-F]{2} bad=0x[0-9A-F]{2}\))");
    static const std::regex stuck_line(R"(  -> data bit\(s\) stuck:( D[0-7]=stuck-(high|low))+)");
    long sum = 0;
    int last_bank = -1;
    // Each block has five lines: bank, first fault, diagnosis, its second line and a blank. The
    // loop ends at the first line that does not begin with Bank.
    while (i < lines.size() && lines[i].rfind("Bank ", 0) == 0) {
        std::smatch m;
        // Kept in a variable because the match results point into this string.
        std::string bank = next();
        EXPECT_TRUE(std::regex_match(bank, m, bank_line)) << bank;
        // The whole match and four groups make five. A line that does not match leaves m empty,
        // and the numbers are not read.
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
        std::smatch f;
        EXPECT_TRUE(std::regex_match(first, f, first_line)) << first;
        if (f.size() == 3 && last_bank >= 0) {
            // Pages are numbered across the card, 32 to a bank, so page 37 belongs to bank 1.
            EXPECT_EQ(std::stoi(f[1]) / 32, last_bank) << "the first fault lies in its bank";
            EXPECT_LT(std::stoul(f[2], nullptr, 16), 0x4000u);
        }
        std::string row = next();
        if (row.rfind("  -> data bit(s) stuck:", 0) == 0) {
            EXPECT_TRUE(std::regex_match(row, stuck_line)) << row;
            EXPECT_EQ(next(), "     Check those data pins / traces / solder on this chip.");
        } else {
            EXPECT_TRUE(row == "  -> reads always 0xFF: bank not driven, bus floats high." ||
                        row == "  -> reads always 0x00: bus held low / dead bank." ||
                        row == "  -> mismatches vary, no stuck bit: likely an address line")
                << row;
            // Steps over the second line of the diagnosis, whose wording is not compared.
            next();
        }
        EXPECT_EQ(next(), "");
    }
    EXPECT_GE(last_bank, 0) << "a failed test reports at least one bank";
    EXPECT_EQ(next(), "Note: all banks share A/D/OE/WE; only CE is per-bank.");
    // Four more lines must follow the note; their number is checked, not their text.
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
        // Ends the output capture that the exception left open; a second capture started on top of
        // it in a later test would be fatal in GoogleTest.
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
            // Code 1 stands for two endings, no card found and faults found, and only the text
            // tells them apart.
            if (text != CONSOLE_MESSAGES[0]) {
                long sum = check_report(text);
                long all = 0;
                for (int b = 0; b < 8; b++) {
                    // A bank has a recorded first fault exactly when it has errors.
                    EXPECT_EQ(bank_faults[b].valid != 0, bank_errors[b] > 0) << "bank " << b;
                    all += bank_errors[b];
                }
                EXPECT_EQ(sum, all);
            }
            break;
        case 2:
            snprintf(line, sizeof line,
                     "Card at 0x%X has legacy firmware (BUILD_ID=0x%02X).\n"
                     "BANKTEST requires v0.8+ CPLD firmware.\n",
                     card.base, card_info.build_id);
            // The expected text prints the build id the program itself read, so the range is
            // checked separately.
            EXPECT_LT(card_info.build_id, 8);
            EXPECT_EQ(text, line);
            break;
        case 3:
            snprintf(line, sizeof line,
                     "Card at 0x%X: no page frame detected.\n"
                     "Check DIP5/DIP6 setting and Bank 0 population.\n",
                     card.base);
            EXPECT_EQ(text, line);
            break;
        default:
            // Also catches the initial -1.
            ADD_FAILURE() << "exit code " << code;
    }
}

TEST_P(RandomCardSeed, GrandTotalIsTheSumOfBankTotals) {
    // The offset gives this test other cards than the first one: seeds 1001 to 1040.
    attach_random_card(GetParam() + 1000, {});
    uint16_t base = 0;
    for (uint16_t b : CANDIDATE_BASES)
        if (card_probe(b)) {
            base = b;
            break;
        }
    // A card that is not recognised or has no frame is a valid outcome here, so the seed passes
    // without a test run.
    if (!base || !card_identify(base)) return;
    // Stored before the test run and not merely checked, so the run finds the frame in card_info.
    card_info.frame_seg = card_find_frame();
    if (!card_info.frame_seg) return;
    int32_t total = test_run_all(1);
    if (total < 0) return;  // aborted: the totals need not add up
    long sum = 0;
    for (int b = 0; b < 8; b++) {
        sum += bank_errors[b];
        // Errors come first, then the mask: with mask 0x09 and no errors, banks 0 and 3 are passed
        // and the other six empty.
        ChipState want = bank_errors[b]                     ? CHIP_FAILED
                         : ((card_info.bank_mask >> b) & 1) ? CHIP_PASSED
                                                            : CHIP_EMPTY;
        EXPECT_EQ(chip_state[b], want) << "bank " << b;
    }
    EXPECT_EQ(total, sum);
    // A run that was not aborted must have counted exactly the steps it announced, or the Total
    // bar would not end at 100 percent.
    EXPECT_EQ(steps_done, steps_total);
}

// The upper end is excluded, so seeds 1 to 40 run through both tests.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomCardSeed, testing::Range(1, 41),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names the case after its seed, so a failure can be repeated by
                             // name; GoogleTest wants letters, digits and underscores here.
                             return "seed_" + std::to_string(info.param);
                         });

}  // namespace
