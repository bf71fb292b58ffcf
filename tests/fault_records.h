// Fault records for the tests of the report and the explanation: a record
// as fault_note leaves it after one wrong byte, whose other fields a test
// then sets by name.
#ifndef TESTS_FAULT_RECORDS_H
#define TESTS_FAULT_RECORDS_H

#include <cstdint>

#include "memtest/fault.h"

inline BankFault fault_record(uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read) {
    BankFault f = {};
    f.valid = 1;
    f.first_page = page;
    f.first_offset = offset;
    f.first_wrote = wrote;
    f.first_read = read;
    f.and_acc = f.or_acc = read;
    f.bad_acc = (uint8_t)(wrote ^ read);
    return f;
}

// The same record with the masks of many wrong bytes at more than one cell.
inline BankFault fault_record_masks(uint16_t page, uint16_t offset, uint8_t wrote, uint8_t read,
                                    uint8_t and_acc, uint8_t or_acc, uint8_t bad_acc) {
    BankFault f = fault_record(page, offset, wrote, read);
    f.and_acc = and_acc;
    f.or_acc = or_acc;
    f.bad_acc = bad_acc;
    f.other_cells = 1;
    return f;
}

#endif
