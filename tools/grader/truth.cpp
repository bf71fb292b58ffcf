// What the bench injected, in the report's own terms: the parts (and their
// kinds) that a right report names for each fault word, worked out from
// the fault the bench reads the word as.
#include <algorithm>

#include "bench/cli/fault_options.h"
#include "tools/grader/grader.h"

namespace {

// Builds one expected part. The page and offset fields get -1 because 0 is a real page and a real
// offset: left at zero, a part that is no cell would look like one at page 0, offset 0.
BenchNamedPart part(const std::string& name, const std::string& kind, bool card, int chip) {
    BenchNamedPart p = {};
    p.part = name;
    p.kind = kind;
    p.card = card;
    p.chip = chip;
    p.cell_page = p.cell_offset = p.first_page = p.last_page = -1;
    return p;
}

// Banks count from 0 and chips from U2: bank 0 is U2, bank 7 is U9.
std::string u(int bank) { return "U" + std::to_string(bank + 2); }
std::string n(int number) { return std::to_string(number); }

// "A0 and A8": a pair as the report names it, the lower first.
std::string pair(const char* prefix, int a, int b) {
    return prefix + n(std::min(a, b)) + " and " + prefix + n(std::max(a, b));
}

// Appends the parts a chip fault names, in most cases one. False means the kind has no part here,
// which grader_truth reports as an error.
bool chip_parts(int bank, const SimFault& f, std::vector<BenchNamedPart>& parts) {
    std::string on = " of " + u(bank);
    int chip = bank + 2;
    // These kinds involve two cells, and the part names the victim, where the wrong value shows,
    // not the aggressor at f.addr. A new coupling kind has to be added to this list as well as to
    // the switch, or its part would point at the aggressor.
    bool coupling = f.kind == SIM_FAULT_COUPLE || f.kind == SIM_FAULT_CF_INVERT ||
                    f.kind == SIM_FAULT_CF_IDEMPOTENT || f.kind == SIM_FAULT_CF_STATE ||
                    f.kind == SIM_FAULT_CF_TRANSITION || f.kind == SIM_FAULT_CF_WRITE_DISTURB ||
                    f.kind == SIM_FAULT_CF_READ_DESTRUCTIVE ||
                    f.kind == SIM_FAULT_CF_DECEPTIVE_READ ||
                    f.kind == SIM_FAULT_CF_INCORRECT_READ || f.kind == SIM_FAULT_CF_DISTURB;
    uint32_t cell = coupling ? f.victim : f.addr;
    switch (f.kind) {
        case SIM_FAULT_FLOAT:
            parts.push_back(part(u(bank), "not-driven", false, chip));
            return true;
        case SIM_FAULT_DEAD:
            parts.push_back(part(u(bank), "holds-bus", false, chip));
            return true;
        case SIM_FAULT_STUCK_HIGH:
        case SIM_FAULT_STUCK_LOW:
            // One part for each faulty pin, the highest first: mask 0x81 gives D7 and then D0,
            // both on the same chip.
            for (int bit = 7; bit >= 0; bit--)
                if (f.mask >> bit & 1)
                    parts.push_back(part(
                        "D" + n(bit) + on,
                        f.kind == SIM_FAULT_STUCK_HIGH ? "stuck-high" : "stuck-low", false, chip));
            return true;
        // The part does not say at which level the line is stuck, so both kinds give the same
        // "stuck".
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
            parts.push_back(part("A" + n(f.line) + on, "stuck", false, chip));
            return true;
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            parts.push_back(part(pair("A", f.line, f.line2) + on, "bridged", false, chip));
            return true;
        case SIM_FAULT_FLIP:
        case SIM_FAULT_CELL_HIGH:
        case SIM_FAULT_CELL_LOW:
        case SIM_FAULT_NO_RISE:
        case SIM_FAULT_NO_FALL:
        case SIM_FAULT_COUPLE:
        case SIM_FAULT_RETENTION:
        case SIM_FAULT_CF_INVERT:
        case SIM_FAULT_CF_IDEMPOTENT:
        case SIM_FAULT_CF_STATE:
        case SIM_FAULT_STUCK_OPEN:
        case SIM_FAULT_LEAK:
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
        case SIM_FAULT_CF_DISTURB: {
            BenchNamedPart p = part(u(bank), "cell", false, chip);
            // Turns the address inside the bank into a page of the whole card and an offset in
            // that 16K page. Cell 0x8005 of bank 3 is page 3 * 32 + 2 = 98, offset 5.
            p.cell_page = bank * 32 + (int)(cell >> 14);
            p.cell_offset = (int)(cell & 0x3FFF);
            parts.push_back(p);
            return true;
        }
        // Listed by name instead of under a default, so that a compiler warning about unhandled
        // enumerators can point out a new kind.
        case SIM_FAULT_NONE:
        case SIM_FAULT_KINDS:
            break;
    }
    return false;
}

// The same for a card-wide fault: its parts have card set and chip 0, even where the name mentions
// a chip, as for a CE line.
bool board_parts(const SimBoardFault& f, std::vector<BenchNamedPart>& parts) {
    // Used for a data line only; the stuck page-register and address lines below are named without
    // their level.
    const char* level = f.high ? "stuck-high" : "stuck-low";
    switch (f.kind) {
        case SIM_BOARD_PAGE_BIT:
            parts.push_back(part("page-register bit " + n(f.a), "stuck", true, 0));
            return true;
        case SIM_BOARD_PAGE_BRIDGE:
            parts.push_back(part(
                "page-register bits " + n(std::min(f.a, f.b)) + " and " + n(std::max(f.a, f.b)),
                "bridged", true, 0));
            return true;
        case SIM_BOARD_CE_ACTIVE:
            parts.push_back(part("CE of " + u(f.a), "always-active", true, 0));
            return true;
        case SIM_BOARD_CE_SHORT:
            parts.push_back(
                part("CE of " + u(std::min(f.a, f.b)) + " and CE of " + u(std::max(f.a, f.b)),
                     "shorted", true, 0));
            return true;
        case SIM_BOARD_DATA_BIT:
            parts.push_back(part("D" + n(f.a), level, true, 0));
            return true;
        case SIM_BOARD_DATA_BRIDGE:
            parts.push_back(part(pair("D", f.a, f.b), "bridged", true, 0));
            return true;
        // Here f.a is the bit number. A register fault below keeps the register in f.a and the bit
        // in f.b, yet a bank-mask bit that reads 0 gets the same part both ways.
        case SIM_BOARD_MASK_BIT:
            parts.push_back(part("bank-mask bit " + n(f.a), "reads-0", true, 0));
            return true;
        case SIM_BOARD_ADDR_BIT:
            parts.push_back(part("A" + n(f.a), "stuck", true, 0));
            return true;
        case SIM_BOARD_ADDR_BRIDGE:
            parts.push_back(part(pair("A", f.a, f.b), "bridged", true, 0));
            return true;
        // The name depends on the register in f.a. The switches are numbered from 1 across two
        // registers, the high one starting at DIP 5: bit 2 is DIP 3 in the low register and DIP 7
        // in the high one. A register not listed here returns false.
        case SIM_BOARD_REG_BIT:
            // A switch reads 1 when it is on.
            if (f.a == SIMCARD_REG_BANK_MASK)
                parts.push_back(part("bank-mask bit " + n(f.b), f.high ? "*" : "reads-0", true, 0));
            else if (f.a == SIMCARD_REG_DIP_LOW)
                parts.push_back(part("DIP " + n(f.b + 1), f.high ? "on" : "off", true, 0));
            else if (f.a == SIMCARD_REG_DIP_HIGH)
                parts.push_back(part("DIP " + n(f.b + 5), f.high ? "on" : "off", true, 0));
            else if (f.a == SIMCARD_REG_BUILD_ID)
                parts.push_back(part("build bit " + n(f.b), "*", true, 0));
            else if (f.a == SIMCARD_REG_HW_VERSION)
                parts.push_back(part("hw-version bit " + n(f.b), "*", true, 0));
            else
                return false;
            return true;
        case SIM_BOARD_NONE:
        case SIM_BOARD_FAULT_KINDS:
            break;
    }
    return false;
}

}  // namespace

// Fills `truth` with one entry for each fault word, in the order of the words. On false, `error`
// is set and `truth` holds just the entries before the word that failed, so a caller should not
// use it then.
bool grader_truth(const GraderScenario& s, std::vector<GraderTruth>& truth, std::string& error) {
    truth.clear();
    // The list alternates option and word, as add_chip and add_board push them, hence the step of
    // two.
    for (size_t i = 0; i + 1 < s.faults.size(); i += 2) {
        const std::string& word = s.faults[i + 1];
        // A new card and `taken` for each word, so a word is read without regard to the others and
        // a board fault is found at index 0.
        SimCardConfig card = SIMCARD_DEFAULTS;
        bool taken[SIMCARD_BANKS] = {};
        GraderTruth t = {word, {}, false, false, 0, 0};
        bool known;
        uint32_t at = 0, until = 0;
        if (s.faults[i] == "--fault") {
            if (!bench_parse_bank_fault(word, card, taken, error)) return false;
            // The word starts with the bank as a single digit, the form draw_chip writes, as in
            // "3:...".
            int bank = word[0] - '0';
            known = chip_parts(bank, card.faults[bank], t.parts);
            at = card.faults[bank].at_pages;
            until = card.faults[bank].until_pages;
        } else {
            if (!bench_parse_board_fault(word, card, error)) return false;
            known = board_parts(card.board_faults[0], t.parts);
            at = card.board_faults[0].at_pages;
            until = card.board_faults[0].until_pages;
        }
        // Stopping here keeps a fault kind that the bench accepts but the functions above cannot
        // name from being graded against an empty list of parts.
        if (!known) {
            error = "'" + word + "': the grader does not know what parts this fault names";
            return false;
        }
        // The two flags exclude each other. From 50 until 80 is windowed; from 50 with no end
        // (until 0) is delayed; with both 0 the fault is neither.
        t.windowed = until != 0;
        t.delayed = at != 0 && until == 0;
        t.at_pages = at;
        t.until_pages = until;
        truth.push_back(t);
    }
    return true;
}
