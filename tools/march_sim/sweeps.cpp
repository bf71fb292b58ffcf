// Sweeps over a bank: the bank tests' passes and the thorough test's march.
#include "tools/march_sim/sweeps.h"

#include <cstdlib>

#include "memtest/thorough.h"

namespace {

enum : uint32_t { PAGE_BYTES = 16384 };

// Writes and reads both take their byte from here, so a read is judged against what the same kind
// of write stored. With address data the byte also depends on the card-wide page: first_page 32,
// addr 16385 and value 0 give page 33, offset 1 and 0x01 ^ 0x21 ^ 0x00 = 0x20.
uint8_t expected(const SweepOp& op, uint32_t addr, uint16_t first_page) {
    if (!op.address_data) return op.value;
    uint32_t page = first_page + addr / PAGE_BYTES, offset = addr % PAGE_BYTES;
    return (uint8_t)(op.value ^ offset ^ page ^ (offset >> 8));
}

// Does all of the element's operations on one cell before the sweep moves on. A wrong read does
// not end the loop, since later operations still change the bank and may add to the count.
int64_t at_cell(FaultyBank& bank, const Sweep& sweep, uint16_t first_page, uint32_t addr) {
    int64_t wrong = 0;
    for (const SweepOp& op : sweep.ops) {
        uint8_t value = expected(op, addr, first_page);
        if (op.write)
            bank_write(bank, addr, value);
        else if (bank_read(bank, addr) != value)
            wrong++;
    }
    return wrong;
}

}  // namespace

// An empty list means every byte of the bank; otherwise only the listed cells are visited. The
// list must be ascending, because a down sweep simply takes it from the end. The bank keeps its
// state between calls, so sweeps must run in march order.
int64_t run_sweep(FaultyBank& bank, const Sweep& sweep, uint16_t first_page,
                  const std::vector<uint32_t>& cells) {
    int64_t wrong = 0;
    if (cells.empty()) {
        uint32_t size = (uint32_t)bank.cells.size();
        // The index counts up for both directions, so a down sweep reaches address 0 without an
        // unsigned index passing below it.
        for (uint32_t i = 0; i < size; i++)
            wrong += at_cell(bank, sweep, first_page, sweep.down ? size - 1 - i : i);
        return wrong;
    }
    for (size_t i = 0; i < cells.size(); i++)
        wrong += at_cell(bank, sweep, first_page, cells[sweep.down ? cells.size() - 1 - i : i]);
    return wrong;
}

// Each write and its read are separate sweeps, so all visited cells are written before the first
// is read back.
std::vector<Sweep> bank_test_sweeps() {
    std::vector<Sweep> sweeps;
    for (uint8_t pattern : {0x00, 0xFF, 0x55, 0xAA}) {
        sweeps.push_back({false, {{true, pattern, false}}});
        sweeps.push_back({false, {{false, pattern, false}}});
    }
    sweeps.push_back({false, {{true, 0, true}}});
    sweeps.push_back({false, {{false, 0, true}}});
    return sweeps;
}

std::vector<Sweep> program_march() {
    std::vector<Sweep> march;
    for (const MarchElement& e : MARCH) {
        uint8_t d = THOROUGH_BACKGROUND_BYTES[e.background];
        Sweep s = {e.descending != 0, {}};
        for (int i = 0; i < e.op_count; i++)
            s.ops.push_back(
                {e.ops[i].kind == MARCH_WRITE, e.ops[i].inverted ? (uint8_t)~d : d, false});
        march.push_back(s);
    }
    return march;
}

// Fills march element by element, so after a failure it holds only the elements completed before
// the error. "up(w00);down(r00,wFF)" gives two sweeps, of one and two operations.
bool parse_march(const std::string& text, std::vector<Sweep>& march, std::string& error) {
    march.clear();
    size_t at = 0;
    while (at < text.size()) {
        Sweep s;
        if (text.compare(at, 3, "up(") == 0) {
            s.down = false;
            at += 3;
        } else if (text.compare(at, 5, "down(") == 0) {
            s.down = true;
            at += 5;
        } else {
            error = "an element starts with up( or down( at '" + text.substr(at) + "'";
            return false;
        }
        for (;;) {
            // The length test comes first: it keeps text[at] and the two digits inside the text.
            if (at + 3 > text.size() || (text[at] != 'r' && text[at] != 'w')) {
                error = "an op is r or w and two hex digits at '" + text.substr(at) + "'";
                return false;
            }
            char* end = nullptr;
            std::string digits = text.substr(at + 1, 2);
            unsigned long value = strtoul(digits.c_str(), &end, 16);
            if (*end) {
                error = "two hex digits after r or w at '" + text.substr(at) + "'";
                return false;
            }
            s.ops.push_back({text[at] == 'w', (uint8_t)value, false});
            at += 3;
            if (at < text.size() && text[at] == ',') {
                at++;
                continue;
            }
            if (at < text.size() && text[at] == ')') break;
            error = "ops are separated by ',' and end with ')'";
            return false;
        }
        march.push_back(s);
        at++;
        // The separator is optional, so a trailing ';' is accepted.
        if (at < text.size() && text[at] == ';') at++;
    }
    if (march.empty()) error = "no element";
    return !march.empty();
}
