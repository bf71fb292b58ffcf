// Pieces of bench option values that several options share: a value split
// at a separator, the @pages=N suffix of a fault or a screenshot, and a
// word made safe to show on a terminal.
#ifndef BENCH_OPTION_TEXT_H
#define BENCH_OPTION_TEXT_H

#include <cstdint>
#include <string>
#include <vector>

// The parts of `text` between the separators; "a,,b" gives three.
std::vector<std::string> bench_split(const std::string& text, char sep);

// Cuts a trailing @pages=N off `text` and gives N (1 to 0xFFFFFFFF) in
// `pages`, or 0 when there is no such suffix. False when the suffix is
// there but N is not such a number; `text` is then left as it was.
bool bench_take_pages_suffix(std::string& text, uint64_t& pages);

// `text` with every control character written out (\t, \n, \r, \e, \xHH)
// and every backslash doubled, so that a refused word cannot move the
// cursor, clear the screen or hide in the message that names it.
std::string bench_printable(const std::string& text);

#endif
