// Refusal of program words that only the native build could take: DOS splits
// its command tail on blanks and tabs, ends it at CR and holds 126 characters.
#include "bench/cli/program_words.h"

bool bench_check_program_words(const std::vector<std::string>& words, std::string& error) {
    size_t tail = 0;
    for (const std::string& word : words) {
        if (word.find_first_of(" \t\r") != std::string::npos) {
            error = "'" + word +
                    "': expected a program word without blanks, tabs or CR (a DOS command line "
                    "would split or end it)";
            return false;
        }
        tail += 1 + word.size();
        if (tail > BENCH_TAIL_MAX) {
            error = "'" + word + "': expected program words that fit a DOS command line of " +
                    std::to_string(BENCH_TAIL_MAX) + " characters; this one ends at character " +
                    std::to_string(tail);
            return false;
        }
    }
    return true;
}
