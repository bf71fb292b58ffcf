// The command tail split into words, as DOS C libraries hand it to main.
#ifndef PLATFORM_DOS_ARGS_H
#define PLATFORM_DOS_ARGS_H

#include "platform/dos/rt_names.h"

DOSRT_BEGIN

// A command tail holds at most 127 characters before its CR, so at most 64
// words: room for all of them means that no word is ever dropped.
enum { RT_TAIL_MAX_WORDS = 64 };

// Splits the zero-terminated `text` in place into words separated by blanks
// and tabs; stores at most `max_words` of them in `words` (later ones are
// dropped) and returns how many it stored.
int rt_split_words(char* text, char** words, int max_words);

DOSRT_END

#endif
