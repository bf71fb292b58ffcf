// The one number parser of the bench command line: 0x-hex or decimal digits
// and nothing else, so every option reads its numbers alike.
#ifndef BENCH_NUMBER_H
#define BENCH_NUMBER_H

#include <cstdint>
#include <string>

// True with `value` set when `text` is decimal digits, or 0x/0X and hex
// digits, at most `max`. Blanks, signs, a second prefix, a suffix and an
// overflow are refused.
bool bench_parse_number(const std::string& text, uint64_t max, uint64_t& value);

#endif
