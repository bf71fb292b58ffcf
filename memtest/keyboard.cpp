// The keyboard poll: every waiting key is consumed; an extended key (0 or
// 0xE0 first) is dropped whole, so its second code never counts as ESC.
#include "memtest/keyboard.h"

#include "platform/platform.h"

enum { KEY_ESC = 27, KEY_EXTENDED = 0xE0 };

static int read_key_whole(void) {
    uint8_t code = plat_key_read();
    if (code == 0 || code == KEY_EXTENDED) {
        plat_key_read();
        return -1;
    }
    return code;
}

int key_check_abort(void) {
    int result = 0;
    while (plat_key_waiting())
        if (read_key_whole() == KEY_ESC) result = 1;
    return result;
}

void key_flush(void) {
    while (plat_key_waiting()) read_key_whole();
}

void key_wait(void) {
    while (!plat_key_waiting()) {
    }
    read_key_whole();
}
