// What the test engine learns about each bank beyond its fault record, for
// the diagnosis that names the failing part: how the data lines answer, which
// address lines the card-wide check saw aliased, and whether a bank the mask
// calls absent holds a byte.
#ifndef MEMTEST_EVIDENCE_H
#define MEMTEST_EVIDENCE_H

#include <stdint.h>

enum DataSeen {
    DATA_NOT_PROBED = 0,
    DATA_RIGHT,     // every probe byte read back right
    DATA_STUCK,     // lines of data_high read 1, lines of data_low read 0, always
    DATA_BRIDGED,   // lines bridge_a and bridge_b carry their AND (their OR if bridge_or)
    DATA_CONSTANT,  // one byte, data_high, whatever was written
    DATA_UNCLEAR    // wrong, but like no single stuck line or bridge
};

struct BankEvidence {
    uint8_t data_seen;  // a DataSeen
    uint8_t data_high;
    uint8_t data_low;
    uint8_t bridge_a;
    uint8_t bridge_b;
    uint8_t bridge_or;
    // Bit n set: chip address line An took part in an alias of the card-wide
    // check (a byte it wrote read back at another of its walk addresses).
    uint32_t alias_lines;
    // Bit n set: a wrong byte of the card-wide check was bank n's signature
    // alone (not ANDed or ORed with this bank's own).
    uint8_t pure_banks;
    // 1 when the mask calls the bank absent but a byte written under one of
    // its pages held there and nowhere else.
    uint8_t hidden;
};

extern BankEvidence bank_evidence[8];

// The errors a fitted chip the mask hides adds to its bank, and the errors
// DIP switches that disagree with the card add to the total, all of them
// together.
enum { HIDDEN_BANK_ERRORS = 1, DIP_DISAGREEMENT_ERRORS = 1 };

// Forgets all evidence; the test does it before its first run.
void evidence_reset(void);
// Writes and reads back walking-one and walking-zero bytes at one address of
// every installed bank and records how its data lines answer.
void test_probe_data_lines(void);
// Writes and reads one byte under the first page of every bank the mask calls
// absent; one that holds there, and shows in no installed bank at the same
// place, is a fitted chip the mask hides. The number of such banks.
int16_t test_probe_hidden_banks(void);

#endif
