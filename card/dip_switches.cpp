// The DIP switches' labels: the bases of CANDIDATE_BASES in order, then the
// frame segments, E000h first (switch 5) and D000h (switch 6).
#include "card/dip_switches.h"

const char* const DIP_SWITCH_LABELS[DIP_SWITCHES] = {
    "I/O 0x268", "I/O 0x208", "I/O 0x218", "I/O 0x258", "0xE000", "0xD000",
};
