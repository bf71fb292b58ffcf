// The board's RAM chips, one a bank: the designator printed beside each
// and its size label, the memory the card holds up to and with that bank.
#ifndef CARD_CHIPS_H
#define CARD_CHIPS_H

#include <stdint.h>

#include "card/card.h"

struct BankChip {
    int16_t u_number;
    const char* size_label;
};

extern const BankChip BANK_CHIPS[BANK_COUNT];

#endif
