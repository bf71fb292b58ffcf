// The detailed fault report printed in text mode after a failed test.
#ifndef REPORT_REPORT_H
#define REPORT_REPORT_H

// Prints the whole report for every bank with a recorded fault.
void report_print(void);

#endif
