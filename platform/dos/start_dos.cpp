// From the start-up code to the program: the command tail split into
// words, app_main, and the exit code handed to DOS.
#include "app/app.h"
#include "platform/dos/args.h"
#include "platform/platform.h"

enum { TAIL_LENGTH = 0, TAIL_TEXT = 1, TAIL_SIZE = 128, CR = 0x0D };

// The command tail as DOS left it at PSP:80h, the length byte and the
// text: the start-up code copies its 128 bytes here before DS leaves the
// PSP. One byte more ends the longest text.
extern "C" char dos_command_tail[TAIL_SIZE + 1];
char dos_command_tail[TAIL_SIZE + 1];

static char program_name[] = "BANKTEST";
static char* words[RT_TAIL_MAX_WORDS + 2];

extern "C" __attribute__((noreturn)) void dos_start(void) {
    int length = (uint8_t)dos_command_tail[TAIL_LENGTH];
    if (length > TAIL_SIZE - TAIL_TEXT) length = TAIL_SIZE - TAIL_TEXT;
    char* text = dos_command_tail + TAIL_TEXT;
    int n = 0;
    while (n < length && text[n] != CR) n++;
    text[n] = 0;
    words[0] = program_name;
    int argc = 1 + rt_split_words(text, words + 1, RT_TAIL_MAX_WORDS);
    words[argc] = 0;
    plat_exit((uint8_t)app_main(argc, words));
    __builtin_unreachable();
}
