// The fault words made from the fault tables (for the agreement cases and
// the card's reference test): every kind, every choice of its last word,
// numbers at both ends of their ranges and between, all taken by the parser.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bench/cli/fault_words.h"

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
                    if (!kinds[row].variants.empty())
                        EXPECT_EQ(word.substr(word.rfind(':') + 1), kinds[row].variants[variant]);
                }
            }
        }
    }
}

}  // namespace
