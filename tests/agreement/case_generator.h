// Random cases for the agreement fuzzers: program command lines from the
// program's own grammar (/B bases, /R: and bare run counts, /?, junk, and
// repeats of each) and small simulated machines (card, banks, faults,
// keys) as bench options. Everything follows from one 64-bit seed.
#ifndef TESTS_AGREEMENT_CASE_GENERATOR_H
#define TESTS_AGREEMENT_CASE_GENERATOR_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// splitmix64: the same numbers from the same seed on every host.
struct CaseRng {
    uint64_t state;
};

uint64_t rng_next(CaseRng& rng);
// A number from 0 to n - 1 (n > 0).
uint32_t rng_below(CaseRng& rng, uint32_t n);
// True `percent` times in a hundred.
bool rng_chance(CaseRng& rng, uint32_t percent);

// The seed of case `index` of a run started with `seed`.
uint64_t case_seed(uint64_t seed, uint64_t index);

struct WordLimits {
    // Leave out the characters a DOS batch file treats as its own
    // (redirection, pipes, variables, quotes), so that a line of a batch
    // file hands the words to the program as they are.
    bool batch_safe;
    // Now and then a word the bench must refuse: one with a blank or a tab,
    // or a command line longer than a DOS command tail.
    bool refusals;
    // The I/O base of the card, worked into some /B words; 0 for none.
    uint16_t card_base;
};

// 0 to 63 program words (126 characters in all unless a refusal is due).
std::vector<std::string> generate_words(CaseRng& rng, const WordLimits& limits);

// How the cases draw a kind of the bench's fault tables: its weight against
// the other kinds of its table and, for a chip fault, the page of a bank's
// first run after which its wrong bytes get many (the ESC comes a few pages
// after). Every kind of the tables has a row here (the unit tests check it).
struct CaseFaultKind {
    const char* name;
    unsigned weight;
    unsigned heavy_at;
};
extern const CaseFaultKind CASE_CHIP_KINDS[];
extern const size_t CASE_CHIP_KIND_COUNT;
extern const CaseFaultKind CASE_BOARD_KINDS[];
extern const size_t CASE_BOARD_KIND_COUNT;

struct GeneratedMachine {
    std::vector<std::string> options;  // bench options, before "--"
    uint16_t card_base;                // 0 when there is no card
};

// A small machine: card or none, its base, identification, banks and frame,
// up to two chip faults, now and then a board fault or foreign RAM, and
// keys; an ESC (where the test can start) keeps every run short, however
// many runs the command line asks for.
GeneratedMachine generate_machine(CaseRng& rng);

#endif
