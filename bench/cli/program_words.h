// The words handed to the program must be words a DOS command line can
// carry, so that the native build and BANKTEST.EXE see the same ones.
#ifndef BENCH_PROGRAM_WORDS_H
#define BENCH_PROGRAM_WORDS_H

#include <string>
#include <vector>

// The text of a DOS command tail, the blank before each word included.
enum { BENCH_TAIL_MAX = 126 };

// True when no word holds a blank, tab or CR (an empty word is taken: both
// builds ignore it) and the command tail of all of them fits BENCH_TAIL_MAX;
// else false with a message in `error` that names the first word at fault.
bool bench_check_program_words(const std::vector<std::string>& words, std::string& error);

#endif
