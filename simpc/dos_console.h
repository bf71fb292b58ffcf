// The DOS console: the keyboard queue with scripted keys, input status,
// character input without echo, standard output and the exit code.
#ifndef SIMPC_DOS_CONSOLE_H
#define SIMPC_DOS_CONSOLE_H

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "simpc/sim_error.h"

// A key that becomes waiting once the card's page register has been written
// `at_pages` times: one code, or two for an extended key (0 or 0xE0 first).
struct SimScriptedKey {
    uint8_t codes[2];
    int count;
    uint64_t at_pages;
};

struct SimConsole {
    std::deque<uint8_t> queue;
    std::vector<SimScriptedKey> script;
    size_t script_next;
    // How many page-register writes have happened, for the scripted keys.
    std::function<uint64_t()> page_writes;
    // Called on every input status poll, before the queue is looked at: the
    // bench pumps its window there. It must make no bus cycle.
    std::function<void()> on_poll;
    // Called when the program waits for a key with none waiting: the bench
    // pushes one (or pumps its window) before it returns.
    std::function<void()> on_wait;
    uint64_t last_poll_cycle;  // bus cycle count at the previous status poll
    uint64_t last_poll_clock;  // the clock's reads and idle calls by then
    bool polled_before;
    bool waiting;        // the program is in a key wait right now
    uint64_t waits;      // key waits seen so far
    std::string output;  // what the program wrote to standard output
    // Called with every piece of standard output as it is written: the
    // bench passes it on to its own.
    std::function<void(const char* data, size_t length)> on_output;
    bool exited;
    uint8_t exit_code;
};

extern SimConsole simcon;

// Empties the queue and the script, clears output and exit state.
void simcon_reset();
// Queues a key code right away.
void simcon_push_key(uint8_t code);
// int 21h AH=0Bh: non-zero when a key is waiting.
int simcon_status();
// int 21h AH=08h: the next key code (waits through on_wait when none is there).
uint8_t simcon_read();
// Standard output.
void simcon_write(const char* data, size_t length);
// int 21h AH=4Ch.
void simcon_exit(uint8_t code);

#endif
