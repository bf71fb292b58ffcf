// Banks decoded elsewhere: where the bank-selection fault sends some or all
// of a bank's pages to other chips, those pages' wrong bytes are those
// chips', and the bank's own chip was tested only in the pages left to it,
// or never; those it sends to no chip read as if nothing drove.
#ifndef DIAGNOSIS_DECODED_ELSEWHERE_H
#define DIAGNOSIS_DECODED_ELSEWHERE_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/selection.h"

struct ElsewhereFindings {
    uint8_t banks;                     // banks whose wrong bytes all came from other chips
    uint32_t own_pages[BANK_COUNT];    // bit n: page n of the bank reaches its own chip
    uint32_t sent_pages[BANK_COUNT];   // bit n: page n reaches other chips only
    uint8_t chips[BANK_COUNT];         // the chips those pages reach
    uint32_t empty_pages[BANK_COUNT];  // bit n: page n reaches no chip
    uint8_t floating;                  // banks whose wrong bytes all lay in such pages
    // Banks whose own tests went wrong in pages that reach their own chip
    // alone, where the page-register fault leaves them right: the chip's.
    uint8_t own_wrong;
};

// `select`: the bank-selection faults found; the first choice's decode is
// taken.
void explain_decoded_elsewhere(const SelectFindings& select, ElsewhereFindings* found);

#endif
