// The keyboard poll of the test engine: ESC check and key flush; and the
// wait for the key that ends the result screen.
#ifndef MEMTEST_KEYBOARD_H
#define MEMTEST_KEYBOARD_H

// Consumes every waiting key; 1 when one of them was ESC, else 0.
int key_check_abort(void);
// Consumes and discards every waiting key.
void key_flush(void);
// Waits until a key is waiting and reads it whole: the second code of an
// extended key is read with it, so that it is not left for DOS.
void key_wait(void);

#endif
