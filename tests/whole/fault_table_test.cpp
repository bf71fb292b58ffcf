// Injected bank faults run through the whole program: exit code, the exact
// report, per-bank totals and chip states. The expected totals, first faults
// and masks are worked out by hand from what each fault does to the bytes:
//
// One test covers a bank's 32 pages x 16384 bytes = 524,288 bytes. The
// address-XOR-data byte at page p, offset o is (o ^ p ^ (o >> 8)) & 0xFF; for a
// fixed p and o >> 8 the low byte of o takes all 256 values, so in every page
// each byte value is expected at exactly 64 offsets. A read that forces the
// bits of a mask with k bits set therefore fails at 64 x (256 - 2^(8-k))
// offsets a page, 2048 x (256 - 2^(8-k)) in the bank: 522,240 for k = 8,
// 262,144 for k = 1, 393,216 for k = 2.
//
// - float: reads 0xFF; 0x00, 0x55, 0xAA fail everywhere, 0xFF passes, and
//   addr^data fails where 0xFF is not expected: 3 x 524,288 + 522,240 =
//   2,095,104. First fault in the 0x00 test at the bank's first byte.
// - dead: reads 0x00; 0xFF, 0x55, 0xAA fail, addr^data fails where 0x00 is
//   not expected: 2,095,104 as well, first fault in the 0xFF test.
// - stuck-high:M reads stored | M, stuck-low:M reads stored & ~M: a fill
//   pattern fails everywhere or nowhere, addr^data as above.
// - addr:N: bank address a and a with bit N set share one cell. Writes go
//   upwards, so the cell ends up holding what was written at the upper
//   address: the upper half reads back right, every byte of the lower half
//   reads the upper one's value. Fill patterns cannot see it; addr^data fails
//   in the whole lower half, 262,144 bytes, and each wrong byte differs in
//   bit N (N < 8), bit N-8 of o >> 8 (N 8-13) or bit N-14 of the page (N 14-18).
//   The bytes read there vary in every bit, except for N = 6 and 7: o >> 8 is
//   below 64 and bits 6-7 of the page are the same all over a bank, so bit N
//   of every wrong byte is 1 XOR that page bit, so the masks alone would
//   name it stuck; the card-wide check's walk, rerun over every bank once
//   the test has failed, sees the two walk addresses that differ in bit N
//   share a cell, and the report names the address line of that chip.
// - flip:A:M: the one byte at A reads with M inverted, in all five tests:
//   every wrong byte at one address, a bad cell of the chip.
// - read-destructive:A:B:0: a read of bit B while it holds 0 turns it and
//   reads 1. Bit 0 at page 33 offset 0x0123 holds 0 when 0x00 and 0xAA are
//   read back, not after 0xFF, 0x55 or the address-XOR-data byte there,
//   0x23 ^ 33 ^ 0x01 = 0x03: two wrong bytes.
// - write-disturb:A:B:1: a write of 1 to bit B while it holds 1 turns it.
//   Of the five writes at that byte only 0x55's finds bit 0 holding 1 (left
//   by 0xFF): one wrong byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "memtest/fault.h"
#include "memtest/test_state.h"
#include "tests/bench_harness.h"
#include "tests/param_names.h"

namespace {

const char ROW_FLOAT[] =
    "  -> reads always 0xFF: bank not driven, bus floats high.\n"
    "     Check CE line, chip solder joints, VCC/decoupling.\n";
const char ROW_DEAD[] =
    "  -> reads always 0x00: bus held low / dead bank.\n"
    "     Check CE/OE/WE, chip solder, power at this position.\n";
const char STUCK_CHECK[] = "     Check those data pins / traces / solder on this chip.\n";

struct BankOutcome {
    int bank;
    long errors;
    unsigned page, offset, wrote, read, and_acc, or_acc, bad;
    std::string diagnosis;  // the row's lines; for stuck bits the listing after the colon
};

std::string stuck(const char* listing) {
    return std::string("  -> data bit(s) stuck:") + listing + "\n" + STUCK_CHECK;
}

// The row of a chip's address line that the walk saw aliased.
std::string address_row(int line, int u) {
    char text[160];
    snprintf(text, sizeof text,
             "  -> A%d stuck or open on U%d only.\n"
             "     Check those address pins / traces / solder on U%d, reseat it.\n",
             line, u, u);
    return text;
}

// The row of a bank whose wrong bytes all sat at one address.
std::string cell_row(unsigned page, unsigned offset, const char* bits, int u) {
    char text[160];
    snprintf(text, sizeof text,
             "  -> one bad cell: page %u  off 0x%04X  bit(s)%s.\n"
             "     The lines are good: replace U%d.\n",
             page, offset, bits, u);
    return text;
}

struct Scenario {
    const char* name;
    std::vector<std::string> words;
    std::vector<BankOutcome> failing;
};

const char* const U_LABEL[8] = {"U2  0.5M", "U3  1.0M", "U4  1.5M", "U5  2.0M",
                                "U6  2.5M", "U7  3.0M", "U8  3.5M", "U9  4.0M"};

std::string expected_report(const std::vector<BankOutcome>& failing) {
    std::string s =
        "BANKTEST - detailed fault report\n"
        "Card 0x268   HW v1.1   FW v0.8\n"
        "\n";
    for (const BankOutcome& b : failing) {
        char line[200];
        snprintf(line, sizeof line, "Bank %d  %s : %ld errors\n", b.bank, U_LABEL[b.bank],
                 b.errors);
        s += line;
        snprintf(line, sizeof line,
                 "  first: page %u  off 0x%04X  wrote 0x%02X  read 0x%02X   "
                 "(AND=0x%02X OR=0x%02X bad=0x%02X)\n",
                 b.page, b.offset, b.wrote, b.read, b.and_acc, b.or_acc, b.bad);
        s += line;
        s += b.diagnosis + "\n";
    }
    return s +
           "Note: all banks share A/D/OE/WE; only CE is per-bank.\n"
           "A whole-bank failure points to that chip / its CE / solder /\n"
           "power - not slow RAM. Swap a suspect chip into a known-good\n"
           "bank: if the fault follows the chip it is the chip, if it\n"
           "stays at the position it is the board at that bank.\n";
}

const long WHOLE_BANK_FAIL = 3 * 524288L + 522240L;  // 2,095,104
const long ONE_PATTERN_PAIR_AND_ONE_BIT = 2 * 524288L + 262144L;

const Scenario SCENARIOS[] = {
    {"bank 2 floats",
     {"--card", "banks=0x05", "--fault", "2:float"},
     {{2, WHOLE_BANK_FAIL, 64, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, ROW_FLOAT}}},
    {"bank 1 dead",
     {"--card", "banks=0x03", "--fault", "1:dead"},
     {{1, WHOLE_BANK_FAIL, 32, 0, 0xFF, 0x00, 0x00, 0x00, 0xFF, ROW_DEAD}}},
    {"bank 3 D7 stuck high",
     {"--card", "banks=0x09", "--fault", "3:stuck-high:0x80"},
     {{3, ONE_PATTERN_PAIR_AND_ONE_BIT, 96, 0, 0x00, 0x80, 0x80, 0xFF, 0x80,
       stuck(" D7=stuck-high")}}},
    {"bank 1 D0 stuck high",
     {"--card", "banks=0x03", "--fault", "1:stuck-high:1"},
     {{1, ONE_PATTERN_PAIR_AND_ONE_BIT, 32, 0, 0x00, 0x01, 0x01, 0xFF, 0x01,
       stuck(" D0=stuck-high")}}},
    {"bank 2 D3 stuck low",
     {"--card", "banks=0x05", "--fault", "2:stuck-low:0x08"},
     {{2, ONE_PATTERN_PAIR_AND_ONE_BIT, 64, 0, 0xFF, 0xF7, 0x00, 0xF7, 0x08,
       stuck(" D3=stuck-low")}}},
    {"bank 3 D7 and D0 stuck low",
     {"--card", "banks=0x09", "--fault", "3:stuck-low:0x81"},
     {{3, 3 * 524288L + 393216L, 96, 0, 0xFF, 0x7E, 0x00, 0x7E, 0x81,
       stuck(" D7=stuck-low D0=stuck-low")}}},
    {"bank 1 all bits stuck high reads like a floating bank",
     {"--card", "banks=0x03", "--fault", "1:stuck-high:0xFF"},
     {{1, WHOLE_BANK_FAIL, 32, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, ROW_FLOAT}}},
    {"bank 2 all bits stuck low reads like a dead bank",
     {"--card", "banks=0x05", "--fault", "2:stuck-low:255"},
     {{2, WHOLE_BANK_FAIL, 64, 0, 0xFF, 0x00, 0x00, 0x00, 0xFF, ROW_DEAD}}},
    {"bank 7 D6 stuck low",
     {"--card", "banks=0x81", "--fault", "7:stuck-low:0x40"},
     {{7, ONE_PATTERN_PAIR_AND_ONE_BIT, 224, 0, 0xFF, 0xBF, 0x00, 0xBF, 0x40,
       stuck(" D6=stuck-low")}}},
    {"bank 1 address line 0 open",
     {"--card", "banks=0x03", "--fault", "1:addr:0"},
     {{1, 262144, 32, 0, 0x20, 0x21, 0x00, 0xFF, 0x01, address_row(0, 3)}}},
    {"bank 2 address line 9 open",
     {"--card", "banks=0x05", "--fault", "2:addr:9"},
     {{2, 262144, 64, 0, 0x40, 0x42, 0x00, 0xFF, 0x02, address_row(9, 4)}}},
    {"bank 3 address line 18 open",
     {"--card", "banks=0x09", "--fault", "3:addr:18"},
     {{3, 262144, 96, 0, 0x60, 0x70, 0x00, 0xFF, 0x10, address_row(18, 5)}}},
    {"bank 0 address line 13 open, frame test still passes",
     {"--card", "banks=0x01", "--fault", "0:addr:13"},
     {{0, 262144, 0, 0, 0x00, 0x20, 0x00, 0xFF, 0x20, address_row(13, 2)}}},
    {"bank 1 address line 7 open, though its wrong bytes all have D7 high",
     {"--card", "banks=0x03", "--fault", "1:addr:7"},
     {{1, 262144, 32, 0, 0x20, 0xA0, 0x80, 0xFF, 0x80, address_row(7, 3)}}},
    {"bank 2 address line 6 open, though its wrong bytes all have D6 low",
     {"--card", "banks=0x05", "--fault", "2:addr:6"},
     {{2, 262144, 64, 0, 0x40, 0x00, 0x00, 0xBF, 0x40, address_row(6, 4)}}},
    {"bank 1 one flipped bit",
     {"--card", "banks=0x03", "--fault", "1:flip:0x4123:0x01"},
     {{1, 5, 33, 0x0123, 0x00, 0x01, 0x00, 0xFF, 0x01, cell_row(33, 0x0123, " D0", 3)}}},
    {"bank 3 last byte flips D7",
     {"--card", "banks=0x09", "--fault", "3:flip:0x7FFFF:0x80"},
     {{3, 5, 127, 0x3FFF, 0x00, 0x80, 0x00, 0xFF, 0x80, cell_row(127, 0x3FFF, " D7", 5)}}},
    {"bank 1 read destructive bit",
     {"--card", "banks=0x03", "--fault", "1:read-destructive:0x4123:0:0"},
     {{1, 2, 33, 0x0123, 0x00, 0x01, 0x01, 0xAB, 0x01, cell_row(33, 0x0123, " D0", 3)}}},
    {"bank 1 write disturb bit",
     {"--card", "banks=0x03", "--fault", "1:write-disturb:0x4123:0:1"},
     {{1, 1, 33, 0x0123, 0x55, 0x54, 0x54, 0x54, 0x01, cell_row(33, 0x0123, " D0", 3)}}},
    {"faults on three banks together",
     {"--fault", "2:float", "--fault", "3:stuck-low:0x08", "--fault", "1:flip:0x4123:0x01"},
     {{1, 5, 33, 0x0123, 0x00, 0x01, 0x00, 0xFF, 0x01, cell_row(33, 0x0123, " D0", 3)},
      {2, WHOLE_BANK_FAIL, 64, 0, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, ROW_FLOAT},
      {3, ONE_PATTERN_PAIR_AND_ONE_BIT, 96, 0, 0xFF, 0xF7, 0x00, 0xF7, 0x08,
       stuck(" D3=stuck-low")}}},
    {"bank 1 fails in run 1 of 2 and is not tested again",
     {"--card", "banks=0x03", "--fault", "1:stuck-high:1", "--", "/R:2"},
     {{1, ONE_PATTERN_PAIR_AND_ONE_BIT, 32, 0, 0x00, 0x01, 0x01, 0xFF, 0x01,
       stuck(" D0=stuck-high")}}},
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class FaultTable : public ::testing::TestWithParam<Scenario> {};

TEST_P(FaultTable, ExitCodeReportTotalsAndChipStates) {
    const Scenario& s = GetParam();
    std::vector<std::string> words = s.words;
    bool runs_given = false;
    for (const std::string& w : words) runs_given |= w == "--";
    if (!runs_given) words.insert(words.end(), {"--", "/R:1"});
    BenchOptions options = setup_bench(words);
    std::string text;
    EXPECT_EQ(run_program(options, &text), 1);
    EXPECT_EQ(text, expected_report(s.failing));
    long grand_total = 0;
    for (int bank = 0; bank < 8; bank++) {
        SCOPED_TRACE(bank);
        const BankOutcome* failed = nullptr;
        for (const BankOutcome& b : s.failing)
            if (b.bank == bank) failed = &b;
        bool installed = (options.card.bank_mask >> bank) & 1;
        if (failed) {
            EXPECT_EQ(chip_state[bank], CHIP_FAILED);
            EXPECT_EQ(bank_errors[bank], failed->errors);
            EXPECT_EQ(bank_faults[bank].valid, 1);
            grand_total += failed->errors;
        } else {
            EXPECT_EQ(chip_state[bank], installed ? CHIP_PASSED : CHIP_EMPTY);
            EXPECT_EQ(bank_errors[bank], 0);
            EXPECT_EQ(bank_faults[bank].valid, 0);
        }
    }
    EXPECT_GT(grand_total, 0);
}

INSTANTIATE_TEST_SUITE_P(InjectedFaults, FaultTable, testing::ValuesIn(SCENARIOS),
                         named_case<Scenario>);

}  // namespace
