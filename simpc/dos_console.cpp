// The DOS console: key queue, scripted keys released by page count, and the
// detection of a program that waits for a key.
#include "simpc/dos_console.h"

#include "simpc/bus.h"
#include "simpc/clock.h"

SimConsole simcon;

void simcon_reset() {
    simcon.queue.clear();
    simcon.script.clear();
    simcon.script_next = 0;
    simcon.page_writes = nullptr;
    simcon.on_wait = nullptr;
    simcon.on_poll = nullptr;
    simcon.last_poll_cycle = 0;
    simcon.last_poll_clock = 0;
    simcon.polled_before = false;
    simcon.waiting = false;
    simcon.waits = 0;
    simcon.output.clear();
    simcon.on_output = nullptr;
    simcon.exited = false;
    simcon.exit_code = 0;
}

void simcon_push_key(uint8_t code) { simcon.queue.push_back(code); }

static void release_scripted_keys() {
    uint64_t pages = simcon.page_writes ? simcon.page_writes() : 0;
    while (simcon.script_next < simcon.script.size() &&
           simcon.script[simcon.script_next].at_pages <= pages) {
        const SimScriptedKey& k = simcon.script[simcon.script_next++];
        for (int i = 0; i < k.count; i++) simcon.queue.push_back(k.codes[i]);
    }
}

// A program that polls twice with no bus cycle in between is looping on
// the status call, that is waiting for a key; the bench then supplies one.
// One that reads the clock or gives up its time slice between its polls is
// pausing for a time (the thorough test's pauses), not waiting for a key.
static void wait_for_key() {
    simcon.waiting = true;
    simcon.waits++;
    if (simcon.on_wait) simcon.on_wait();
    if (simcon.queue.empty()) simcon.queue.push_back(13);
    simcon.waiting = false;
}

int simcon_status() {
    if (simcon.on_poll) simcon.on_poll();
    release_scripted_keys();
    uint64_t clock = simclock.reads + simclock.idles;
    bool idle = simcon.polled_before && simbus.cycles == simcon.last_poll_cycle &&
                clock == simcon.last_poll_clock;
    simcon.polled_before = true;
    simcon.last_poll_cycle = simbus.cycles;
    simcon.last_poll_clock = clock;
    if (simcon.queue.empty() && idle) wait_for_key();
    return simcon.queue.empty() ? 0 : 1;
}

uint8_t simcon_read() {
    release_scripted_keys();
    if (simcon.queue.empty()) wait_for_key();
    uint8_t code = simcon.queue.front();
    simcon.queue.pop_front();
    // Taking a key is doing something: a program that drains the queue polls
    // again right after the read, and that poll is no wait.
    simcon.polled_before = false;
    return code;
}

void simcon_write(const char* data, size_t length) {
    simcon.output.append(data, length);
    if (simcon.on_output) simcon.on_output(data, length);
}

void simcon_exit(uint8_t code) {
    simcon.exited = true;
    simcon.exit_code = code;
}
