// The detailed fault report printed in text mode after a failed test.
#ifndef REPORT_REPORT_H
#define REPORT_REPORT_H

#include <stdint.h>

// Prints the whole report for every bank with a recorded fault.
void report_print(void);
// Prints the stuck data bits named by the AND and OR masks and ends the line.
void report_stuck_bits(uint8_t and_mask, uint8_t or_mask);

#endif
