// The shared data-line faults the search tries, in the order it tries them
// (the first of two that explain the same evidence is kept): none, each
// line stuck either way, each pair of lines bridged either way.
#ifndef DIAGNOSIS_DATA_LINE_CATALOGUE_H
#define DIAGNOSIS_DATA_LINE_CATALOGUE_H

#include "diagnosis/line_fault.h"

inline constexpr LineFault DATA_LINE_CATALOGUE[] = {
    {LINES_OK, 0, 0, 0, 0, 0},       {LINES_STUCK, 0x01, 0, 0, 0, 0},  // D0 high
    {LINES_STUCK, 0x02, 0, 0, 0, 0},                                   // D1 high
    {LINES_STUCK, 0x04, 0, 0, 0, 0},                                   // D2 high
    {LINES_STUCK, 0x08, 0, 0, 0, 0},                                   // D3 high
    {LINES_STUCK, 0x10, 0, 0, 0, 0},                                   // D4 high
    {LINES_STUCK, 0x20, 0, 0, 0, 0},                                   // D5 high
    {LINES_STUCK, 0x40, 0, 0, 0, 0},                                   // D6 high
    {LINES_STUCK, 0x80, 0, 0, 0, 0},                                   // D7 high
    {LINES_STUCK, 0, 0x01, 0, 0, 0},                                   // D0 low
    {LINES_STUCK, 0, 0x02, 0, 0, 0},                                   // D1 low
    {LINES_STUCK, 0, 0x04, 0, 0, 0},                                   // D2 low
    {LINES_STUCK, 0, 0x08, 0, 0, 0},                                   // D3 low
    {LINES_STUCK, 0, 0x10, 0, 0, 0},                                   // D4 low
    {LINES_STUCK, 0, 0x20, 0, 0, 0},                                   // D5 low
    {LINES_STUCK, 0, 0x40, 0, 0, 0},                                   // D6 low
    {LINES_STUCK, 0, 0x80, 0, 0, 0},                                   // D7 low
    {LINES_BRIDGED, 0, 0, 0, 1, 0},                                    // D0 and D1 AND
    {LINES_BRIDGED, 0, 0, 0, 1, 1},                                    // D0 and D1 OR
    {LINES_BRIDGED, 0, 0, 0, 2, 0},                                    // D0 and D2 AND
    {LINES_BRIDGED, 0, 0, 0, 2, 1},                                    // D0 and D2 OR
    {LINES_BRIDGED, 0, 0, 0, 3, 0},                                    // D0 and D3 AND
    {LINES_BRIDGED, 0, 0, 0, 3, 1},                                    // D0 and D3 OR
    {LINES_BRIDGED, 0, 0, 0, 4, 0},                                    // D0 and D4 AND
    {LINES_BRIDGED, 0, 0, 0, 4, 1},                                    // D0 and D4 OR
    {LINES_BRIDGED, 0, 0, 0, 5, 0},                                    // D0 and D5 AND
    {LINES_BRIDGED, 0, 0, 0, 5, 1},                                    // D0 and D5 OR
    {LINES_BRIDGED, 0, 0, 0, 6, 0},                                    // D0 and D6 AND
    {LINES_BRIDGED, 0, 0, 0, 6, 1},                                    // D0 and D6 OR
    {LINES_BRIDGED, 0, 0, 0, 7, 0},                                    // D0 and D7 AND
    {LINES_BRIDGED, 0, 0, 0, 7, 1},                                    // D0 and D7 OR
    {LINES_BRIDGED, 0, 0, 1, 2, 0},                                    // D1 and D2 AND
    {LINES_BRIDGED, 0, 0, 1, 2, 1},                                    // D1 and D2 OR
    {LINES_BRIDGED, 0, 0, 1, 3, 0},                                    // D1 and D3 AND
    {LINES_BRIDGED, 0, 0, 1, 3, 1},                                    // D1 and D3 OR
    {LINES_BRIDGED, 0, 0, 1, 4, 0},                                    // D1 and D4 AND
    {LINES_BRIDGED, 0, 0, 1, 4, 1},                                    // D1 and D4 OR
    {LINES_BRIDGED, 0, 0, 1, 5, 0},                                    // D1 and D5 AND
    {LINES_BRIDGED, 0, 0, 1, 5, 1},                                    // D1 and D5 OR
    {LINES_BRIDGED, 0, 0, 1, 6, 0},                                    // D1 and D6 AND
    {LINES_BRIDGED, 0, 0, 1, 6, 1},                                    // D1 and D6 OR
    {LINES_BRIDGED, 0, 0, 1, 7, 0},                                    // D1 and D7 AND
    {LINES_BRIDGED, 0, 0, 1, 7, 1},                                    // D1 and D7 OR
    {LINES_BRIDGED, 0, 0, 2, 3, 0},                                    // D2 and D3 AND
    {LINES_BRIDGED, 0, 0, 2, 3, 1},                                    // D2 and D3 OR
    {LINES_BRIDGED, 0, 0, 2, 4, 0},                                    // D2 and D4 AND
    {LINES_BRIDGED, 0, 0, 2, 4, 1},                                    // D2 and D4 OR
    {LINES_BRIDGED, 0, 0, 2, 5, 0},                                    // D2 and D5 AND
    {LINES_BRIDGED, 0, 0, 2, 5, 1},                                    // D2 and D5 OR
    {LINES_BRIDGED, 0, 0, 2, 6, 0},                                    // D2 and D6 AND
    {LINES_BRIDGED, 0, 0, 2, 6, 1},                                    // D2 and D6 OR
    {LINES_BRIDGED, 0, 0, 2, 7, 0},                                    // D2 and D7 AND
    {LINES_BRIDGED, 0, 0, 2, 7, 1},                                    // D2 and D7 OR
    {LINES_BRIDGED, 0, 0, 3, 4, 0},                                    // D3 and D4 AND
    {LINES_BRIDGED, 0, 0, 3, 4, 1},                                    // D3 and D4 OR
    {LINES_BRIDGED, 0, 0, 3, 5, 0},                                    // D3 and D5 AND
    {LINES_BRIDGED, 0, 0, 3, 5, 1},                                    // D3 and D5 OR
    {LINES_BRIDGED, 0, 0, 3, 6, 0},                                    // D3 and D6 AND
    {LINES_BRIDGED, 0, 0, 3, 6, 1},                                    // D3 and D6 OR
    {LINES_BRIDGED, 0, 0, 3, 7, 0},                                    // D3 and D7 AND
    {LINES_BRIDGED, 0, 0, 3, 7, 1},                                    // D3 and D7 OR
    {LINES_BRIDGED, 0, 0, 4, 5, 0},                                    // D4 and D5 AND
    {LINES_BRIDGED, 0, 0, 4, 5, 1},                                    // D4 and D5 OR
    {LINES_BRIDGED, 0, 0, 4, 6, 0},                                    // D4 and D6 AND
    {LINES_BRIDGED, 0, 0, 4, 6, 1},                                    // D4 and D6 OR
    {LINES_BRIDGED, 0, 0, 4, 7, 0},                                    // D4 and D7 AND
    {LINES_BRIDGED, 0, 0, 4, 7, 1},                                    // D4 and D7 OR
    {LINES_BRIDGED, 0, 0, 5, 6, 0},                                    // D5 and D6 AND
    {LINES_BRIDGED, 0, 0, 5, 6, 1},                                    // D5 and D6 OR
    {LINES_BRIDGED, 0, 0, 5, 7, 0},                                    // D5 and D7 AND
    {LINES_BRIDGED, 0, 0, 5, 7, 1},                                    // D5 and D7 OR
    {LINES_BRIDGED, 0, 0, 6, 7, 0},                                    // D6 and D7 AND
    {LINES_BRIDGED, 0, 0, 6, 7, 1},                                    // D6 and D7 OR
};
enum { DATA_LINE_CANDIDATES = sizeof DATA_LINE_CATALOGUE / sizeof DATA_LINE_CATALOGUE[0] };

#endif
