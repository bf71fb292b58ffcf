// The named parts read from the report's text: every finding the program
// printed in the fault-coverage table (docs/coverage.md, held to the
// program by the test fault_coverage) must name the part the table says it
// names; a table of findings for the phrases' own forms; whole reports for
// the order of the findings, the alternatives and the windows.
#include "bench/output/report_parts.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

// The parts as one line each: "part|kind|scope|alt" joined with "; ".
std::string summary(const std::vector<BenchNamedPart>& parts) {
    std::string out;
    for (const BenchNamedPart& p : parts) {
        if (!out.empty()) out += "; ";
        out += p.part + "|" + p.kind + "|" + (p.card ? "card" : "chip") +
               (p.alternative ? "|alt" : "");
        if (p.cell_page >= 0)
            out += "|cell " + std::to_string(p.cell_page) + ":" + std::to_string(p.cell_offset);
        if (p.run > 0)
            out += "|run " + std::to_string(p.run) + " pages " + std::to_string(p.first_page) +
                   "-" + std::to_string(p.last_page);
    }
    return out;
}

TEST(ReportParts, EachPhraseNamesItsPart) {
    const struct {
        const char* text;  // a finding without its "Card: " or "-> "
        int chip;          // the bank block's chip, 0 for a card line, -1 for the frame test
        const char* parts;
    } CASES[] = {
        {"reads always 0xFF: bank not driven, bus floats high. Check CE line, chip solder "
         "joints, VCC/decoupling.",
         4, "U4|not-driven|chip"},
        {"reads always 0x00: bus held low / dead bank. Check CE/OE/WE, chip solder, power at "
         "this position.",
         3, "U3|holds-bus|chip"},
        {"mismatches vary, no stuck bit: likely an address line or marginal contact. Check "
         "address pins, reseat chip.",
         4, "U4|vague|chip"},
        {"data bit(s) stuck: D4=stuck-high D0=stuck-low Check those data pins / traces / solder "
         "on this chip.",
         5, "D4 of U5|stuck-high|chip; D0 of U5|stuck-low|chip"},
        {"A6 stuck or open on U4 only. Check those address pins / traces / solder on U4, reseat "
         "it.",
         4, "A6 of U4|stuck|chip"},
        {"A0 and A8 bridged on U4 only. Check those address pins", 4,
         "A0 and A8 of U4|bridged|chip"},
        {"D3 stuck high, D5 stuck low on U5 only.", 5,
         "D3 of U5|stuck-high|chip; D5 of U5|stuck-low|chip"},
        {"one bad cell: page 33  off 0x0123  bit(s) D0. The lines are good: replace U3.", 3,
         "U3|cell|chip|cell 33:291"},
        {"the shared lines of the card line above, not this chip.", 2, ""},
        {"card-wide check: cells shared with bank(s) 1 2 Check page-register bits, CE decoder, "
         "CE of U4 U3 U4.",
         4, "U4|card-wide-check|chip"},
        {"D1 stuck high on every bank: the shared data bus, not a chip. Check it from the edge "
         "connector through the CPLD to the chips.",
         0, "D1|stuck-high|card"},
        {"D0 and D1 bridged (AND) on every bank: the shared data bus, not a chip.", 0,
         "D0 and D1|bridged|card"},
        {"A3 stuck or open on every bank: the shared address lines, not a chip.", 0,
         "A3|stuck|card"},
        {"A2 and A9 bridged on every bank: the shared address lines, not a chip.", 0,
         "A2 and A9|bridged|card"},
        {"page-register bit 0 stuck (A14 of every chip). Check the page register's outputs", 0,
         "page-register bit 0|stuck|card"},
        {"page-register bits 5 and 6 bridged: banks answer as one.", 0,
         "page-register bits 5 and 6|bridged|card"},
        {"CE of U4 always active: U4 took the other banks' bytes. Check the CE decoder output", 0,
         "CE of U4|always-active|card"},
        {"CE of U2 and CE of U3 shorted, or page-register bit 5 stuck. Check the CE traces of U2 "
         "and U3.",
         0, "CE of U2 and CE of U3|shorted|card; page-register bit 5|stuck|card|alt"},
        {"bank-mask bit 2 reads 0, but U4 is fitted: a byte written there held (1 error).", 0,
         "bank-mask bit 2|reads-0|card"},
        {"DIP 3 (I/O 0x218) is on, but the card answers at 0x268 (1 error).", 0, "DIP 3|on|card"},
        {"DIP 6 (0xD000) is off, but the frame answers at 0xD000 (1 error).", 0, "DIP 6|off|card"},
        {"D2 stuck high, intermittent: run 2, pages 340-360.", 0,
         "D2|stuck-high|card|run 2 pages 340-360"},
        {"0xD000 nothing answers; 0xE000 nothing answers. Bank 0 is the only bank: U2 first, "
         "then DIP5/DIP6.",
         -1, "U2|suspect|chip; DIP 5|suspect|card|alt; DIP 6|suspect|card|alt"},
        {"0xD000 nothing answers; 0xE000 nothing answers. DIP5 and DIP6 are both off: the card "
         "has no frame.",
         -1, "DIP 5|off|card; DIP 6|off|card"},
        {"not tried, bank-mask bit 0 reads 0 (bank 0, U2).", -1, "bank-mask bit 0|reads-0|card"},
        {"0xD000 nothing answers; 0xE000 stuck at 0x00 (a chip holds the bus); under page 32 "
         "(bank 1, U3): 0xD000 nothing answers.",
         -1, ""},
        {"reads 0x5A whatever is written: U4 does not drive the bus.", 4, "U4|not-driven|chip"},
        {"intermittent: read the previous pass's 0x00: writes did not reach U3 in run 1, 0xFF "
         "pass, pages 49-51, 56-59;",
         3, "U3|writes-lost|chip|run 1 pages 49-51"},
        // Hex bytes and register names hold no line names.
        {"0xA5 reads back wrong at 0xD000", 0, ""},
    };
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(summary(bench_finding_parts(c.text, c.chip, 7)), c.parts);
        for (const BenchNamedPart& p : bench_finding_parts(c.text, c.chip, 7))
            EXPECT_EQ(p.finding, 7);
    }
}

// The cells of a row of a Markdown table, without their blanks.
std::vector<std::string> table_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::string cell;
    for (size_t i = 1; i < row.size(); i++) {
        if (row[i] == '|' && row[i - 1] != '\\') {
            size_t a = cell.find_first_not_of(' '), b = cell.find_last_not_of(' ');
            cells.push_back(a == std::string::npos ? "" : cell.substr(a, b - a + 1));
            cell.clear();
        } else {
            cell += row[i];
        }
    }
    return cells;
}

// The table's name of a part as the results file names it.
std::string as_named(std::string part) {
    if (part.rfind("one cell of ", 0) == 0) part = part.substr(12);
    if (part.rfind("hardware-version bit ", 0) == 0) part = "hw-version bit " + part.substr(21);
    if (part.rfind("BUILD_ID bit ", 0) == 0) part = "build bit " + part.substr(13);
    // "CE of U3 and U4": two chip enables shorted.
    size_t and_at = part.find(" and U");
    if (part.rfind("CE of ", 0) == 0 && and_at != std::string::npos)
        part = part.substr(0, and_at) + " and CE of " + part.substr(and_at + 5);
    return part;
}

// Each finding the program printed in the coverage table that the table
// calls right names first the part the table says: the phrases read the
// program's own words, as the program prints them now.
TEST(ReportParts, TheCoverageTablesRightFindingsNameTheirPart) {
    std::ifstream in(std::string(BANKTEST_SOURCE_DIR) + "/docs/coverage.md");
    ASSERT_TRUE(in) << "docs/coverage.md";
    std::string line;
    int rows = 0;
    while (std::getline(in, line)) {
        if (line.rfind("| ", 0) != 0) continue;
        std::vector<std::string> c = table_cells(line);
        // | Fault | Bench words | Exit | Banks reported | Part to name | Named first | Right | Note
        // |
        if (c.size() != 8 || c[6] != "yes" || c[4] == "-" || c[5] == "-") continue;
        SCOPED_TRACE(line);
        std::string text = c[5];
        int chip = 0;
        if (text.rfind("Frame test: ", 0) == 0) {
            chip = -1;
            text = text.substr(12);
        } else if (text[0] == 'U' && text.find(": ") < 4) {
            chip = std::stoi(text.substr(1));
            text = text.substr(text.find(": ") + 2);
        }
        std::vector<BenchNamedPart> parts = bench_finding_parts(text, chip, 0);
        ASSERT_FALSE(parts.empty()) << "names nothing";
        EXPECT_EQ(parts[0].part, as_named(c[4]));
        EXPECT_FALSE(parts[0].alternative);
        if (c[4].rfind("one cell of ", 0) == 0) {
            EXPECT_EQ(parts[0].kind, "cell");
        }
        rows++;
    }
    EXPECT_GT(rows, 80);  // the table was read
}

TEST(ReportParts, AWholeReportInOrderCardLinesFirst) {
    const char* report =
        "BANKTEST - detailed fault report\r\n"
        "Card 0x268   HW v1.1   FW v0.8\r\n"
        "\r\n"
        "Card: D1 stuck high on every bank: the shared data bus, not a chip.\r\n"
        "      Check it from the edge connector through the CPLD to the chips.\r\n"
        "Card: CE of U2 and CE of U3 shorted, or page-register bit 5\r\n"
        "      stuck. Check the CE traces of U2 and U3.\r\n"
        "\r\n"
        "Bank 0  U2  512K : 300 errors\r\n"
        "  first: page 0  off 0x0000  wrote 0x00  read 0x02   (AND=0x02 OR=0x02 bad=0x02)\r\n"
        "  -> the shared lines of the card line above, not this chip.\r\n"
        "\r\n"
        "Bank 2  U4  1.5M : 2095104 errors\r\n"
        "  first: page 64  off 0x0000  wrote 0x00  read 0xFF   (AND=0xFF OR=0xFF bad=0xFF)\r\n"
        "  -> reads always 0xFF: bank not driven, bus floats high.\r\n"
        "     Check CE line, chip solder joints, VCC/decoupling.\r\n"
        "\r\n"
        "Note: all banks share A/D/OE/WE; only CE is per-bank.\r\n";
    std::vector<BenchNamedPart> parts = bench_read_named_parts(report);
    EXPECT_EQ(summary(parts),
              "D1|stuck-high|card; CE of U2 and CE of U3|shorted|card; "
              "page-register bit 5|stuck|card|alt; U4|not-driven|chip");
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].finding, 0);
    EXPECT_EQ(parts[1].finding, 1);
    EXPECT_EQ(parts[2].finding, 1);
    EXPECT_EQ(parts[3].finding, 2);  // the bank that points to the card line is no finding
    EXPECT_EQ(parts[3].chip, 4);
    EXPECT_EQ(bench_named_parts_json({parts[0]}),
              "[{\"finding\": 0, \"part\": \"D1\", \"kind\": \"stuck-high\", \"scope\": \"card\", "
              "\"window\": null, \"alternative\": false}]");
}

// The thorough test's findings name the cell of their block's chip (a
// coupling its victim), two addresses of one cell the chip, and a block
// that points to the runs' block nothing.
TEST(ReportParts, EachThoroughFindingNamesItsCell) {
    const struct {
        const char* text;
        const char* parts;
    } cases[] = {
        {"one bad cell: page 32  off 0x1234  bit(s) D3 wrong when written and read alone. The "
         "lines passed the runs: the fault is inside U3, replace it.",
         "U3|cell|chip|cell 32:4660"},
        {"coupling: page 33  off 0x0234  bit(s) D0 invert(s) when page 32  off 0x0234  bit D0 "
         "rises.",
         "U3|cell|chip|cell 33:564"},
        {"page 32  off 0x1234 cannot be reached: it reads as the byte read before it.",
         "U3|cell|chip|cell 32:4660"},
        {"page 32  off 0x0008 and page 32  off 0x0000 are one cell: an address fault.",
         "U3|aliased|chip"},
        {"page 32  off 0x0100  bit(s) D4 lose(s) the value held alone for 6 s; right when read at "
         "once.",
         "U3|cell|chip|cell 32:256"},
        {"the fault the runs found: see U3's block above.", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(summary(bench_thorough_finding_parts(c.text, 3, 0)), c.parts);
    }
}

// A whole report: the thorough test's findings after the bank blocks'.
TEST(ReportParts, ThoroughBlocksAfterTheBankBlocks) {
    const char* report =
        "BANKTEST - detailed fault report\r\n"
        "Card 0x268   HW v1.1   FW v0.8\r\n"
        "\r\n"
        "Bank 0  U2  0.5M : 2095104 errors\r\n"
        "  first: page 0  off 0x0000  wrote 0x00  read 0xFF   (AND=0xFF OR=0xFF bad=0xFF)\r\n"
        "  -> reads always 0xFF: bank not driven, bus floats high.\r\n"
        "\r\n"
        "Thorough test: banks 0 1, 9 march elements, pauses of 1 s: 99 errors.\r\n"
        "\r\n"
        "Thorough  Bank 0  U2  0.5M : 95 errors\r\n"
        "  first: page 0  off 0x0000  expected 0x00  read 0xFF   in up(r00,w,r,wFF)  (bad=0xFF)\r\n"
        "  -> the fault the runs found: see U2's block above.\r\n"
        "\r\n"
        "Thorough  Bank 1  U3  1.0M : 4 errors\r\n"
        "  first: page 33  off 0x0234  expected 0x00  read 0x01   in up(r00,w,r,wFF)  "
        "(bad=0x01)\r\n"
        "  -> coupling: page 33  off 0x0234  bit(s) D0 turn(s) to 1 when page 32  off 0x0234  bit "
        "D0 rises.\r\n"
        "     The lines passed the runs: the fault is inside U3, replace it.\r\n"
        "\r\n";
    std::vector<BenchNamedPart> parts = bench_read_named_parts(report);
    EXPECT_EQ(summary(parts), "U2|not-driven|chip; U3|cell|chip|cell 33:564");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].finding, 1);
    EXPECT_EQ(parts[1].chip, 3);
}

TEST(ReportParts, WindowsAndCellsInTheJson) {
    std::vector<BenchNamedPart> parts = bench_finding_parts(
        "one bad cell: page 64  off 0x1234  bit(s) D3, intermittent: run 2, "
        "page 64.",
        4, 0);
    EXPECT_EQ(bench_named_parts_json(parts),
              "[{\"finding\": 0, \"part\": \"U4\", \"kind\": \"cell\", \"scope\": \"chip\", "
              "\"window\": {\"run\": 2, \"pages\": [64, 64]}, \"alternative\": false, "
              "\"cell\": {\"page\": 64, \"offset\": 4660}}]");
    EXPECT_EQ(bench_named_parts_json({}), "[]");
}

}  // namespace
