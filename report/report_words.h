// The report's words for the parts it names, shared by the card-level lines
// and the bank rows: data lines, address lines, counts.
#ifndef REPORT_REPORT_WORDS_H
#define REPORT_REPORT_WORDS_H

#include <stdint.h>

#include "diagnosis/line_fault.h"
#include "diagnosis/windows.h"

int report_u_of(int bank);
int report_bit_count(uint32_t v);
int report_lowest_bit(uint32_t v);
// "D3 stuck low", "D0 and D1 bridged (AND)": a line fault, no line end.
void report_line_fault(const LineFault& f);
// "A8 stuck or open", "A0 and A8 bridged", "address lines A1 A2 A3 aliased".
void report_address_lines(uint32_t lines);
// " 1 2", or with `as_chips` " U3 U4": the banks of a mask.
void report_banks(uint8_t banks, int as_chips);
// " (1 error)".
void report_count(long errors);
// "page 70", "pages 32-39, 51-63": the runs of pages in a bank's mask.
void report_pages(int bank, uint32_t pages);
// " D7=stuck-high D0=stuck-low": the stuck data bits named by the AND and
// OR masks, and the line's end.
void report_stuck_bits(uint8_t and_mask, uint8_t or_mask);
// "in run 2, 0x55 pass, pages 32-40 (and 1 later pass)": where a window of
// `bank` was seen.
void report_window(int bank, const WindowFinding& f);

#endif
