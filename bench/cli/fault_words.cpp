// Fault words from the rows of the fault tables.
#include "bench/cli/fault_words.h"

#include <cstdio>
#include <vector>

namespace {

std::string fault_word_hex(uint64_t n) {
    char text[24];
    snprintf(text, sizeof text, "0x%llX", (unsigned long long)n);
    return text;
}

}  // namespace

// The numbers as the parser takes them: a mask not 0, a second number of a
// `distinct` row other than the first (the two have one range), a register
// bit among those of the register before it, a coupling's victim bit other
// than its aggressor's in one byte.
std::string bench_fault_word(BenchFaultGroup group, size_t row, size_t variant,
                             const std::function<uint64_t(FaultArg arg, uint64_t below)>& draw) {
    const BenchFaultForm form = bench_fault_forms(group).at(row);
    const std::vector<std::pair<std::string, int>> registers = bench_fault_registers();
    std::string word = form.name;
    int register_bits = 0;
    uint64_t first = 0;
    uint64_t numbers[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < form.args.size(); i++) {
        FaultArg arg = form.args[i];
        if (arg == ARG_REGISTER) {
            const auto& reg = registers.at(draw(arg, registers.size()));
            word += ":" + reg.first;
            register_bits = reg.second;
            continue;
        }
        uint64_t below =
            arg == ARG_REGISTER_BIT ? (uint64_t)register_bits : bench_fault_arg_largest(arg) + 1;
        uint64_t n = arg == ARG_BIT_MASK       ? 1 + draw(arg, below - 1)
                     : i == 1 && form.distinct ? (first + 1 + draw(arg, below - 1)) % below
                                               : draw(arg, below);
        if (i == 0) first = n;
        // The victim's bit moves off the aggressor's when the two are one byte.
        if (i == 3 && form.distinct_cells && numbers[0] == numbers[2] && n == numbers[1])
            n = (n + 1) % below;
        if (i < 4) numbers[i] = n;
        bool hex = arg == ARG_BANK_ADDR || arg == ARG_VICTIM_ADDR || arg == ARG_BIT_MASK;
        word += ":" + (hex ? fault_word_hex(n) : std::to_string(n));
    }
    if (!form.variants.empty()) word += ":" + form.variants.at(variant);
    return word;
}
