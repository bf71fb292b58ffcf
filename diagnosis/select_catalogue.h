// The faults of the bank selection the search tries, each a way the page
// register's outputs or the chip enables can go wrong, in the order they
// are named when several explain the same evidence: chip enables first (a
// trace is likelier than the register), then the bank bits, then bridges.
// With each kind its words in the report.
#ifndef DIAGNOSIS_SELECT_CATALOGUE_H
#define DIAGNOSIS_SELECT_CATALOGUE_H

#include <stdint.h>

enum SelectKind {
    SELECT_NONE = 0,
    SELECT_CE_ACTIVE,    // a: the bank whose chip enable is always active
    SELECT_CE_SHORT,     // a, b: the banks whose chip enables are shorted
    SELECT_PAGE_BIT,     // a: the page-register bit, high: stuck high
    SELECT_PAGE_BRIDGE,  // a, b: the page-register bits, high: wired OR
    SELECT_KINDS
};
struct SelectFault {
    uint8_t kind;  // a SelectKind
    uint8_t a, b;  // banks (CE), bits (page register)
    uint8_t high;  // stuck high; wired OR for a bridge
};

// How a kind reads in the report: the fault and what to check, each a
// format that takes the fault's first and second number (a bank's as its
// chip's U number); `parts` is how many numbers it names (with one, the
// first is given twice).
struct SelectKindWords {
    const char* fault;
    const char* check;
    uint8_t banks;  // its numbers are banks, else page-register bits
    uint8_t parts;
};
extern const SelectKindWords SELECT_WORDS[SELECT_KINDS];

inline constexpr SelectFault SELECT_CATALOGUE[] = {
    {SELECT_CE_ACTIVE, 0, 0, 0},   {SELECT_CE_ACTIVE, 1, 0, 0}, {SELECT_CE_ACTIVE, 2, 0, 0},
    {SELECT_CE_ACTIVE, 3, 0, 0},   {SELECT_CE_ACTIVE, 4, 0, 0}, {SELECT_CE_ACTIVE, 5, 0, 0},
    {SELECT_CE_ACTIVE, 6, 0, 0},   {SELECT_CE_ACTIVE, 7, 0, 0}, {SELECT_CE_SHORT, 0, 1, 0},
    {SELECT_CE_SHORT, 0, 2, 0},    {SELECT_CE_SHORT, 0, 3, 0},  {SELECT_CE_SHORT, 0, 4, 0},
    {SELECT_CE_SHORT, 0, 5, 0},    {SELECT_CE_SHORT, 0, 6, 0},  {SELECT_CE_SHORT, 0, 7, 0},
    {SELECT_CE_SHORT, 1, 2, 0},    {SELECT_CE_SHORT, 1, 3, 0},  {SELECT_CE_SHORT, 1, 4, 0},
    {SELECT_CE_SHORT, 1, 5, 0},    {SELECT_CE_SHORT, 1, 6, 0},  {SELECT_CE_SHORT, 1, 7, 0},
    {SELECT_CE_SHORT, 2, 3, 0},    {SELECT_CE_SHORT, 2, 4, 0},  {SELECT_CE_SHORT, 2, 5, 0},
    {SELECT_CE_SHORT, 2, 6, 0},    {SELECT_CE_SHORT, 2, 7, 0},  {SELECT_CE_SHORT, 3, 4, 0},
    {SELECT_CE_SHORT, 3, 5, 0},    {SELECT_CE_SHORT, 3, 6, 0},  {SELECT_CE_SHORT, 3, 7, 0},
    {SELECT_CE_SHORT, 4, 5, 0},    {SELECT_CE_SHORT, 4, 6, 0},  {SELECT_CE_SHORT, 4, 7, 0},
    {SELECT_CE_SHORT, 5, 6, 0},    {SELECT_CE_SHORT, 5, 7, 0},  {SELECT_CE_SHORT, 6, 7, 0},
    {SELECT_PAGE_BIT, 5, 0, 0},     // low
    {SELECT_PAGE_BIT, 5, 0, 1},     // high
    {SELECT_PAGE_BIT, 6, 0, 0},     // low
    {SELECT_PAGE_BIT, 6, 0, 1},     // high
    {SELECT_PAGE_BIT, 7, 0, 0},     // low
    {SELECT_PAGE_BIT, 7, 0, 1},     // high
    {SELECT_PAGE_BRIDGE, 0, 5, 0},  // AND
    {SELECT_PAGE_BRIDGE, 0, 5, 1},  // OR
    {SELECT_PAGE_BRIDGE, 1, 5, 0},  // AND
    {SELECT_PAGE_BRIDGE, 1, 5, 1},  // OR
    {SELECT_PAGE_BRIDGE, 2, 5, 0},  // AND
    {SELECT_PAGE_BRIDGE, 2, 5, 1},  // OR
    {SELECT_PAGE_BRIDGE, 3, 5, 0},  // AND
    {SELECT_PAGE_BRIDGE, 3, 5, 1},  // OR
    {SELECT_PAGE_BRIDGE, 4, 5, 0},  // AND
    {SELECT_PAGE_BRIDGE, 4, 5, 1},  // OR
    {SELECT_PAGE_BRIDGE, 0, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 0, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 1, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 1, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 2, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 2, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 3, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 3, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 4, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 4, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 5, 6, 0},  // AND
    {SELECT_PAGE_BRIDGE, 5, 6, 1},  // OR
    {SELECT_PAGE_BRIDGE, 0, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 0, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 1, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 1, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 2, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 2, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 3, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 3, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 4, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 4, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 5, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 5, 7, 1},  // OR
    {SELECT_PAGE_BRIDGE, 6, 7, 0},  // AND
    {SELECT_PAGE_BRIDGE, 6, 7, 1},  // OR
};
enum { SELECT_CANDIDATES = sizeof SELECT_CATALOGUE / sizeof SELECT_CATALOGUE[0] };

#endif
