// The bank-selection faults' words in the report.
#include "diagnosis/select_catalogue.h"

// Holds the report's format strings by SelectKind, so rows must keep the enum's order; the
// always-active row names one number but its fault text prints it twice.
const SelectKindWords SELECT_WORDS[SELECT_KINDS] = {
    {"", "", 0, 0},
    {"CE of U%d always active: U%d took the other banks' bytes",
     "      Check the CE decoder output and trace to U%d.\n", 1, 1},
    {"CE of U%d and CE of U%d shorted", "      Check the CE traces of U%d and U%d.\n", 1, 2},
    {"page-register bit %d stuck",
     "      Check the page register's bit %d (CPLD) and the CE decoder.\n", 0, 1},
    {"page-register bits %d and %d bridged",
     "      Check the page register's bits %d and %d (CPLD).\n", 0, 2},
};
