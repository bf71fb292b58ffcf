// The board's RAM chips: designators U2-U9 and their size labels.
#include "card/chips.h"

const BankChip BANK_CHIPS[BANK_COUNT] = {
    {2, "0.5M"}, {3, "1.0M"}, {4, "1.5M"}, {5, "2.0M"},
    {6, "2.5M"}, {7, "3.0M"}, {8, "3.5M"}, {9, "4.0M"},
};
