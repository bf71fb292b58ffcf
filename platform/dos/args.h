// The command tail split into words, as DOS C libraries hand it to main.
#ifndef PLATFORM_DOS_ARGS_H
#define PLATFORM_DOS_ARGS_H

#include "platform/dos/rt_names.h"

DOSRT_BEGIN

// Splits the zero-terminated `text` in place into words separated by blanks
// and tabs; stores at most `max_words` of them in `words` (later ones are
// dropped) and returns how many it stored.
int rt_split_words(char* text, char** words, int max_words);

DOSRT_END

#endif
