// The card's geometry: eight banks of 32 pages of 16 KB, and how a page's
// number reaches the chips. Constants only, so that the records kept of
// each bank (memtest/test_state.h) can be sized without the card's code.
#ifndef CARD_GEOMETRY_H
#define CARD_GEOMETRY_H

enum { PAGE_SIZE = 16384, BANK_PAGES = 32, BANK_COUNT = 8 };

// Where a page's number goes: the page register's bits 0-4 are the page
// within its bank and drive address lines A14-A18 of every chip (A0-A13
// are the offset in the frame); bits 5-7 are the bank, which chip enable.
enum { PAGE_REG_FIRST_BANK_BIT = 5, CHIP_FIRST_PAGE_LINE = 14, CHIP_ADDRESS_LINES = 19 };
static_assert(1 << PAGE_REG_FIRST_BANK_BIT == BANK_PAGES, "bits 0-4 number a bank's pages");
static_assert(1 << CHIP_FIRST_PAGE_LINE == PAGE_SIZE, "A0-A13 address a page");
static_assert(CHIP_ADDRESS_LINES == CHIP_FIRST_PAGE_LINE + PAGE_REG_FIRST_BANK_BIT,
              "a chip holds one bank");
static_assert(BANK_COUNT << PAGE_REG_FIRST_BANK_BIT == 256, "the page register is one byte");

#endif
