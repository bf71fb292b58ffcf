// The keyboard poll of the test engine: ESC check and key flush.
#ifndef MEMTEST_KEYBOARD_H
#define MEMTEST_KEYBOARD_H

// Consumes every waiting key; 1 when one of them was ESC, else 0.
int key_check_abort(void);
// Consumes and discards every waiting key.
void key_flush(void);

#endif
