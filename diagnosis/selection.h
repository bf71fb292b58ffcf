// The bank-selection stage of the diagnosis: the fewest faults of the page
// register's outputs and the chip enables (from the catalogue, single
// faults before pairs) that predict which banks' cells met, which banks
// decode to an empty position, which absent positions' bytes landed in a
// fitted bank and which page lines alias inside a bank. Where sets of the
// same size explain the evidence, up to SELECT_MAX_CHOICES are kept, in
// catalogue order.
#ifndef DIAGNOSIS_SELECTION_H
#define DIAGNOSIS_SELECTION_H

#include <stdint.h>

#include "card/card.h"
#include "diagnosis/check_lines.h"
#include "diagnosis/data_lines.h"
#include "diagnosis/select_catalogue.h"

enum { SELECT_MAX_FAULTS = 2, SELECT_MAX_CHOICES = 3 };
struct SelectChoice {
    uint8_t faults;
    SelectFault fault[SELECT_MAX_FAULTS];
    uint8_t floats;              // installed banks it decodes to empty positions
    uint8_t touched;             // installed banks whose cycles it sends elsewhere or shares
    uint8_t hidden_floats;       // banks read alone whose chips it leaves driving
    uint32_t alias[BANK_COUNT];  // the page lines (A14-A18) it makes one cell inside a bank
};

struct SelectFindings {
    uint8_t choices;  // bank-selection explanations of equal size
    SelectChoice choice[SELECT_MAX_CHOICES];
    // Only the card-wide check saw it: the walk and the probes after the
    // test found every bank where it belongs. The run it came in.
    uint8_t came_and_went;
    uint8_t run;
};

// The page the page register passes on for `page` under choice `c`, and
// the chips of `fitted` its decode enables.
uint8_t select_decode_page(const SelectChoice& c, uint8_t page);
uint8_t select_enabled_chips(const SelectChoice& c, uint8_t decoded, uint8_t fitted);

// Whether choice `c` is of page-register faults alone, which move pages (a
// chip enable's fault adds a chip to pages instead).
int select_page_register_only(const SelectChoice& c);

// The pages of `bank` its own tests read wrong under choice `c`, its chip
// and those of `fitted` good. A bank test writes its pages upward, then
// reads them upward: a page sent to no chip reads wrong, of two pages that
// are one cell the lower reads what the higher wrote, and a page sent to
// another chip reads as that chip's own bank read that page.
uint32_t select_wrong_pages(const SelectChoice& c, int bank, uint8_t fitted);

// `data`: what the data-line stage found, through which every byte read;
// `check`: the banks whose check bytes read through a stuck data line, no
// meeting; `cells`: the banks with a bad cell.
void explain_selection(const DataLineFindings& data, const CheckLineFindings& check, uint8_t cells,
                       SelectFindings* found);

// The chip whose chip enable the likeliest choice holds always active, or
// -1.
int select_always_active_chip(const SelectFindings& select);

#endif
