// The window stage of the diagnosis: banks whose passes went wrong while
// their probes, made after the last run, found their lines good: what was
// wrong came and went. What the first pass that went wrong shows tells the
// part: a chip that did not drive or held the bus reads one byte whatever
// was written, lost writes leave the previous pass's byte in every cell, a
// data line fails one bit one way in every byte written with the other
// value, an address line fails the offsets (or pages) with its bit set or
// clear, reading another cell's byte.
#ifndef DIAGNOSIS_WINDOWS_H
#define DIAGNOSIS_WINDOWS_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/address_lines.h"
#include "diagnosis/check_lines.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/line_fault.h"
#include "diagnosis/selection.h"

enum WindowKind {
    WINDOW_NONE = 0,
    WINDOW_NOT_DRIVEN,      // read 0xFF whatever was written
    WINDOW_HELD_LOW,        // read 0x00 whatever was written
    WINDOW_WRITES_LOST,     // read the previous pass's byte in every cell
    WINDOW_DATA_LINES,      // `lines`: data lines stuck, or two bridged
    WINDOW_ADDRESS_LINE,    // `line`: an address line A0-A13; `other`: another reading, or -1
    WINDOW_ADDRESS_BRIDGE,  // `line` and `other`: two address lines bridged
    WINDOW_PAGE_LINE,       // `line`: A14-A18, or the page-register bit behind it
    WINDOW_BITS,            // only which bits went wrong (`wrong_bits`)
};

struct WindowFinding {
    uint8_t kind;         // a WindowKind
    int8_t pass;          // the first pass that went wrong
    uint8_t run;          // the run it went wrong in
    uint8_t later;        // later passes that went wrong too
    uint8_t lost_writes;  // NOT_DRIVEN, HELD_LOW: some cells read the previous pass's byte too
    uint8_t previous;     // WRITES_LOST: that byte
    uint8_t last_run;     // WRITES_LOST: the bytes the run before left instead
    uint8_t wrong_bits;   // BITS: the bits that went wrong
    int8_t line, other;   // ADDRESS_LINE, PAGE_LINE
    LineFault lines;      // DATA_LINES
};

struct WindowFindings {
    uint8_t intermittent;  // banks whose passes went wrong but whose lines test good
    WindowFinding bank[BANK_COUNT];
    // The banks whose windows are one fault of the shared data lines: one
    // line stuck or two bridged, in a pass of the bank tests (where only one
    // bank is read, and the line as likely as the chip's pin), or the same
    // in the card-wide check of several banks. 0 for none.
    uint8_t shared_banks;
    // The banks whose windows in the card-wide check are the same address
    // lines: those the chips share, when two banks or more read them.
    uint8_t shared_address_banks;
};

// `check`: the banks whose card-wide check read through a stuck data line;
// `cells`: the banks with a bad cell.
void explain_windows(const DataLineFindings& data, const CheckLineFindings& check,
                     const SelectFindings& select, const AddressFindings& address, uint8_t cells,
                     WindowFindings* found);

#endif
