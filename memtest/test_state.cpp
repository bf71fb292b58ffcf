// The memory test's shared records.
#include "memtest/test_state.h"

ChipState chip_state[BANK_COUNT];
int32_t bank_errors[BANK_COUNT];
int32_t steps_total;
int32_t steps_done;
BankFault bank_faults[BANK_COUNT];
