// The keys DOSBox's card slot types (tools/dosbox_card/slot_keys.cpp): the
// scan codes of each key the bench names, when each is slot_typed, and which
// polls are the program's wait for a key.
#include "tools/dosbox_card/slot_keys.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

std::vector<uint8_t> slot_typed;

void slot_record(const uint8_t* codes, int count) {
    slot_typed.insert(slot_typed.end(), codes, codes + count);
}

std::vector<uint8_t> slot_codes(const SimScriptedKey& key) {
    SlotScanCodes scan;
    if (!slot_key_scan_codes(key, scan)) return {};
    return std::vector<uint8_t>(scan.codes, scan.codes + scan.count);
}

SimScriptedKey plain_key(uint8_t code, uint64_t at_pages = 0) { return {{code, 0}, 1, at_pages}; }
SimScriptedKey extended_key(uint8_t code) { return {{0xE0, code}, 2, 0}; }

const uint8_t INT_DOS = 0x21, AH_STATUS = 0x0B, AH_READ = 0x08;

// A poll of the program: interrupt 21h AH=0Bh.
bool slot_poll(bool key_waiting, uint64_t cycles, uint64_t pages = 0) {
    return slot_keys_interrupt(INT_DOS, AH_STATUS, key_waiting, cycles, pages);
}

TEST(SlotKeys, ScanCodesOfEveryKeyTheBenchNames) {
    const struct {
        SimScriptedKey key;
        std::vector<uint8_t> codes;  // press and release; none when no key gives it
    } cases[] = {
        {plain_key(27), {0x01, 0x81}},
        {plain_key(13), {0x1C, 0x9C}},
        {plain_key(' '), {0x39, 0xB9}},
        {plain_key('1'), {0x02, 0x82}},
        {plain_key('0'), {0x0B, 0x8B}},
        {plain_key('q'), {0x10, 0x90}},
        {plain_key('p'), {0x19, 0x99}},
        {plain_key('a'), {0x1E, 0x9E}},
        {plain_key('l'), {0x26, 0xA6}},
        {plain_key('z'), {0x2C, 0xAC}},
        {plain_key('m'), {0x32, 0xB2}},
        {plain_key('X'), {0x2A, 0x2D, 0xAD, 0xAA}},  // under a shift
        {extended_key(0x48), {0xE0, 0x48, 0xE0, 0xC8}},
        {extended_key(0x53), {0xE0, 0x53, 0xE0, 0xD3}},
        {extended_key(0x3B), {}},  // F1 sends no E0
        {extended_key(0x4C), {}},  // the keypad's 5 neither
        {plain_key('!'), {}},
        {{{0x00, 0x48}, 2, 0}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "codes " << (int)c.key.codes[0] << " " << (int)c.key.codes[1]);
        EXPECT_EQ(slot_codes(c.key), c.codes);
    }
}

// A key due at the Nth page write is slot_typed at that write, once the program
// has looked at the keyboard; those due before its first look are slot_typed at
// that look, in page order.
TEST(SlotKeys, KeysAreTypedAtTheirPageWrite) {
    slot_typed.clear();
    slot_keys_start({plain_key(27, 1), plain_key('a', 3), plain_key('b', 5)}, {}, slot_record);
    slot_keys_page_written(1);
    slot_keys_page_written(2);
    slot_keys_page_written(3);
    EXPECT_TRUE(slot_typed.empty());  // the first look empties the buffer: held
    slot_poll(false, 100, 4);
    EXPECT_EQ(slot_typed, (std::vector<uint8_t>{0x01, 0x81, 0x1E, 0x9E}));
    slot_typed.clear();
    slot_keys_page_written(4);
    EXPECT_TRUE(slot_typed.empty());
    slot_keys_page_written(5);
    EXPECT_EQ(slot_typed, (std::vector<uint8_t>{0x30, 0xB0}));
    EXPECT_EQ(slot_keys.script_next, 3u);
}

// Two polls in a row that find no key, with no card cycle and no other
// interrupt between them, are a wait: the result keys the first time,
// Enter after, each once until the program reads a key.
TEST(SlotKeys, TheWaitForAKeyGetsTheResultKeysThenEnter) {
    slot_typed.clear();
    slot_keys_start({}, {plain_key('x'), plain_key('y')}, slot_record);
    EXPECT_FALSE(slot_poll(false, 10));
    EXPECT_FALSE(slot_poll(false, 20));  // a card cycle came between
    EXPECT_TRUE(slot_poll(false, 20));
    EXPECT_EQ(slot_typed, (std::vector<uint8_t>{0x2D, 0xAD, 0x15, 0x95}));
    EXPECT_FALSE(slot_poll(false, 20));  // the same wait while the keys are on their way
    EXPECT_FALSE(slot_poll(true, 20));
    slot_keys_interrupt(INT_DOS, AH_READ, true, 20, 0);
    slot_typed.clear();
    EXPECT_FALSE(slot_poll(false, 20));
    EXPECT_TRUE(slot_poll(false, 20));  // a second wait
    EXPECT_EQ(slot_typed, (std::vector<uint8_t>{0x1C, 0x9C}));
    EXPECT_EQ(slot_keys.waits, 2u);
}

// The thorough test's pauses read the timer and give up the time slice
// between their polls: no wait. A key waiting is no wait either.
TEST(SlotKeys, APollLoopThatDoesMoreIsNoWait) {
    slot_typed.clear();
    slot_keys_start({}, {}, slot_record);
    for (int i = 0; i < 5; i++) {
        EXPECT_FALSE(slot_poll(false, 50));
        slot_keys_interrupt(0x1A, 0x00, false, 50, 0);
        slot_keys_interrupt(0x2F, 0x16, false, 50, 0);
    }
    EXPECT_FALSE(slot_poll(true, 50));
    EXPECT_FALSE(slot_poll(true, 50));
    EXPECT_TRUE(slot_typed.empty());
    EXPECT_EQ(slot_keys.waits, 0u);
}

}  // namespace
