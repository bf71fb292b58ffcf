// What the test engine learns about each bank beyond its fault record, for
// the diagnosis that names the failing part: per pass which pages went wrong
// and how, how the data lines answer a probe, which address lines and
// which other banks the card-wide walk saw, what the position of a bank the
// mask calls absent holds, and whether the identification registers read
// the same after the test as before it.
#ifndef MEMTEST_EVIDENCE_H
#define MEMTEST_EVIDENCE_H

#include <stdint.h>

#include "card/card.h"
#include "memtest/fault_gather.h"

enum DataSeen {
    DATA_NOT_PROBED = 0,
    DATA_RIGHT,    // every probe byte read back right
    DATA_WRONG,    // some read back wrong: the explanation works out how
    DATA_CONSTANT  // one byte, data_high, whatever was written
};

// The passes of a bank test in their order, then the card-wide check.
enum {
    PASS_ADDR_DATA = 4,
    PASS_BOARD_CHECK = 5,
    EVIDENCE_PASSES = 6,
    PASS_NONE = -1,
    DATA_PROBES = 16
};
// The page of each bank, within the bank, that the data-line probe uses:
// its last.
enum { DATA_PROBE_PAGE = BANK_PAGES - 1 };
// The byte written under an absent bank's first page to see whether
// anything holds it.
enum { HIDDEN_PROBE_BYTE = 0x96 };

// The wrong bytes of one pass of one bank: where they were (which pages,
// which offset bits every one of them shared), how many (in all, and in
// the pages with the fewest and the most), which way their bits went
// (the AND and OR of what was read and of what was wrong), when (the run)
// and the first of them.
struct PassEvidence {
    uint32_t pages;    // bit n: page n of the bank held a wrong byte
    int32_t count;     // how many
    uint8_t and_read;  // AND and OR of the bytes read
    uint8_t or_read;
    uint8_t or_xor;  // OR and AND of (read XOR written)
    uint8_t and_xor;
    uint16_t offsets_or;  // OR and AND of their offsets in their pages
    uint16_t offsets_and;
    // The wrong bytes of the bank test's page that held the fewest and of
    // the one that held the most (0 for the card-wide check, which reads a
    // few bytes a page).
    uint16_t fewest_in_page;
    uint16_t most_in_page;
    uint8_t run;         // the run the first came in
    uint8_t first_page;  // the first: its page within the bank, offset, written and read
    uint16_t first_offset;
    uint8_t first_wrote;
    uint8_t first_read;
};

// What the position of a bank the mask calls absent showed.
enum AbsentSeen {
    ABSENT_NOT_PROBED = 0,
    ABSENT_EMPTY,    // nothing answers: 0xFF
    ABSENT_HELD,     // the byte written there held there, and in no fitted bank
    ABSENT_LANDS,    // the byte written there held in a fitted bank's first page
    ABSENT_CONSTANT  // another byte: something holds the bus there
};

struct BankEvidence {
    uint8_t data_seen;  // a DataSeen
    uint8_t data_high;  // the byte of DATA_CONSTANT
    // Bit n set: chip address line An took part in an alias of the card-wide
    // check or of the evidence walk after the test (a byte it wrote read
    // back at another of its walk addresses); `walk_lines` those of the
    // walk alone, which every installed bank gets after the test.
    uint32_t alias_lines;
    uint32_t walk_lines;
    // Bit n set: a wrong byte of the card-wide check was bank n's signature
    // alone (not ANDed or ORed with this bank's own).
    uint8_t alone_banks;
    // 1 when the mask calls the bank absent but a byte written under one of
    // its pages held there and nowhere else.
    uint8_t hidden;
    // The bytes the data-line probe read back, walking one then walking zero.
    uint8_t probe_reads[DATA_PROBES];
    // Bit n set: the evidence walk, which reads every bank, failed or not,
    // read bank n's signature here (alone, ANDed or ORed with this bank's).
    uint8_t walk_banks;
    // The run in which the bank's first wrong byte was read, 0 for none.
    uint8_t run;
    PassEvidence pass[EVIDENCE_PASSES];
    uint8_t absent_seen;  // an AbsentSeen
    uint8_t absent_byte;  // what the probe of an absent position read back
    int8_t absent_lands;  // the fitted bank it held in (ABSENT_LANDS), else -1
};

extern BankEvidence bank_evidence[BANK_COUNT];

// The identification registers read again after the last run.
struct RegistersAgain {
    uint8_t read;  // 1 once they were read
    uint8_t hw_version;
    uint8_t build_id;
    uint8_t bank_mask;
    uint8_t dip_low;
    uint8_t dip_high;
};
extern RegistersAgain registers_again;

// The run and pass the wrong bytes noted now belong to (PASS_NONE outside
// the test): set by the sequencer before each pass.
extern int16_t evidence_run;
extern int8_t evidence_pass;

// The errors a fitted chip the mask hides adds to its bank, the errors DIP
// switches that disagree with the card add to the total (all of them
// together), and those an absent position that answers adds, or an
// identification register that changed during the test.
enum {
    HIDDEN_BANK_ERRORS = 1,
    DIP_DISAGREEMENT_ERRORS = 1,
    ABSENT_ANSWERS_ERRORS = 1,
    REGISTER_CHANGE_ERRORS = 1
};

// Which of those errors the test counted (the others came after errors of
// their own and are evidence only).
enum { COUNTED_ABSENT = 1, COUNTED_REGISTERS = 2 };
extern uint8_t evidence_counted;

// Forgets all evidence; the test does it before its first run.
void evidence_reset(void);
// The pass evidence of one wrong byte, and of a gathered run of them (with
// their offsets) in the page of the last one noted.
void evidence_note(uint16_t bank, uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read);
void evidence_widen(uint16_t bank, FaultGather run, FaultPlaces places);
// The wrong bytes a bank test found in all in the page it just read.
void evidence_page(uint16_t bank, int32_t errors);
// The wrong bytes a pass of `bank` counted in all.
void evidence_count(uint16_t bank, int32_t errors);
// The byte the data-line probe writes at step i: walking one, then zero.
uint8_t evidence_probe_byte(int i);
// Writes and reads back walking-one and walking-zero bytes at one address of
// every installed bank and records how its data lines answer.
void test_probe_data_lines(void);
// Writes and reads one byte under the first page of every bank the mask calls
// absent and records what its position holds; one that holds there, and
// shows in no installed bank at the same place, is a fitted chip the mask
// hides. The number of positions that answered in any way.
int16_t test_probe_hidden_banks(void);
// Reads the identification registers again; the number of them that read
// otherwise than at identification.
int16_t test_reread_registers(void);

#endif
