// The stages of the diagnosis in their order.
#include "diagnosis/explanation.h"

#include "card/card.h"
#include "diagnosis/absent_positions.h"
#include "diagnosis/cells.h"
#include "diagnosis/windows.h"

// Runs the stages into one shared result, where later stages read fields that earlier ones filled,
// so the order of the calls is a dependency.
Explanation explanation;

void explain_evidence(void) {
    // Clearing first matters: explain_data_lines sets beyond_bus for some banks only, and the rest
    // keep this zero.
    explanation = Explanation{};
    Explanation& x = explanation;
    x.hidden = explain_hidden();
    x.few_errors = explain_cells();
    x.dip_wrong = card_dip_disagreement();
    explain_data_lines(x.few_errors, &x.data);
    explain_check_lines(x.data, &x.check);
    x.absent_answers = explain_absent_answers(x.data.bus);
    // Needs check.banks already set, so that bytes read through a stuck line do not count as
    // meetings.
    explain_selection(x.data, x.check, x.few_errors, &x.select);
    explain_decoded_elsewhere(x.select, &x.elsewhere);
    explain_address_lines(x.data, x.select, x.few_errors, &x.address);
    explain_cells_behind(x.data, x.select, x.elsewhere, x.address, x.few_errors, &x.cells_behind);
    explain_windows(x.data, x.check, x.select, x.address, x.few_errors, &x.windows);
}
