// Splitting the command tail into words on blanks and tabs.
#include "platform/dos/args.h"

DOSRT_BEGIN

static int is_blank(char c) { return c == ' ' || c == '\t'; }

int rt_split_words(char* text, char** words, int max_words) {
    int count = 0;
    char* p = text;
    while (*p) {
        while (is_blank(*p)) *p++ = 0;
        if (!*p) break;
        if (count < max_words) words[count++] = p;
        while (*p && !is_blank(*p)) p++;
    }
    return count;
}

DOSRT_END
