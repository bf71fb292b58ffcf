// The fault words made from the fault tables (for the agreement cases and
// the card's reference test): every kind, every choice of its last word,
// numbers at both ends of their ranges and between, all taken by the parser.
#include "bench/cli/fault_words.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/agreement/case_generator.h"

namespace {

bool parses(BenchFaultGroup group, const std::string& word, std::string& error) {
    SimCardConfig card = SIMCARD_DEFAULTS;
    bool taken[SIMCARD_BANKS] = {};
    return group == BENCH_CHIP_FAULTS ? bench_parse_bank_fault("3:" + word, card, taken, error)
                                      : bench_parse_board_fault(word, card, error);
}

TEST(FaultWords, EveryKindMakesWordsTheParserTakes) {
    std::mt19937_64 rng(7);
    for (BenchFaultGroup group : {BENCH_CHIP_FAULTS, BENCH_BOARD_FAULTS}) {
        std::vector<BenchFaultForm> kinds = bench_fault_forms(group);
        for (size_t row = 0; row < kinds.size(); row++) {
            size_t variants = std::max<size_t>(1, kinds[row].variants.size());
            for (size_t variant = 0; variant < variants; variant++) {
                for (int n = 0; n < 100; n++) {
                    // the lowest numbers, the highest, then any
                    std::string word = bench_fault_word(
                        group, row, variant, [&](FaultArg, uint64_t below) -> uint64_t {
                            return n == 0 ? 0 : n == 1 ? below - 1 : rng() % below;
                        });
                    std::string error;
                    EXPECT_TRUE(parses(group, word, error)) << word << ": " << error;
                    EXPECT_EQ(word.substr(0, word.find(':')), kinds[row].name) << word;
                    // the variant ends the word (two words of it for some rows)
                    const std::string& v =
                        kinds[row].variants.empty() ? "" : kinds[row].variants[variant];
                    if (!v.empty()) {
                        EXPECT_EQ(word.substr(word.size() - v.size() - 1), ":" + v) << word;
                    }
                }
            }
        }
    }
}

// The agreement cases draw every kind of both tables, each by a weight of
// its own, and name no kind the tables do not have.
TEST(FaultWords, TheAgreementCasesDrawEveryKind) {
    struct Group {
        BenchFaultGroup group;
        const CaseFaultKind* kinds;
        size_t count;
    };
    for (const Group& g : {Group{BENCH_CHIP_FAULTS, CASE_CHIP_KINDS, CASE_CHIP_KIND_COUNT},
                           Group{BENCH_BOARD_FAULTS, CASE_BOARD_KINDS, CASE_BOARD_KIND_COUNT}}) {
        std::vector<BenchFaultForm> forms = bench_fault_forms(g.group);
        for (const BenchFaultForm& f : forms) {
            size_t rows = 0;
            for (size_t i = 0; i < g.count; i++)
                if (f.name == g.kinds[i].name) rows += g.kinds[i].weight > 0;
            EXPECT_EQ(rows, 1u)
                << "fault kind " << f.name
                << " needs one row with a weight in tests/agreement/case_generator.cpp";
        }
        for (size_t i = 0; i < g.count; i++) {
            bool known = false;
            for (const BenchFaultForm& f : forms) known = known || f.name == g.kinds[i].name;
            EXPECT_TRUE(known) << g.kinds[i].name << " is no kind of the fault tables";
        }
    }
}

}  // namespace
