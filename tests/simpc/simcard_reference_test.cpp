// The simulated card against a plain model of a card with faults, written
// here: a byte array per bank, the page register, and every fault that is
// on applied on every access, with nothing worked out ahead. The card
// compiles its faults into tables at each page-register write and hands out
// plain storage for fault-free pages; the bus keeps direct storage, unlogged
// storage and handlers for its inline cycles. Every row of both fault tables
// (each choice of its last word, from the start, delayed and with a window of
// page-register writes) runs the same random cycles through the bus (inline
// cycles, write runs, the platform's runs on plain storage, logged cycles and
// cycles under a frame hook) and through the model: every byte read, every
// register read, the memory left in each bank and the cycle counts must agree.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <bitset>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bench/cli/fault_words.h"
#include "simpc/bus.h"
#include "simpc/card.h"
#include "simpc/clock.h"
#include "tests/param_names.h"

namespace {

constexpr uint32_t REF_FRAME = 0xD0000;
constexpr uint32_t REF_FRAME_BLOCK = REF_FRAME >> SIM_BLOCK_SHIFT;
constexpr uint32_t REF_OFFSET_MASK = SIMCARD_PAGE_SIZE - 1;

constexpr size_t REF_MEMORY = (size_t)SIMCARD_BANKS * SIMCARD_BANK_SIZE;
constexpr size_t REF_PAGES = REF_MEMORY / SIMCARD_PAGE_SIZE;

// The model's memory, one buffer for every case: each case clears the pages
// it reached, where clearing all 4 MB a case would be most of the test's time.
uint8_t* ref_memory() {
    static std::vector<uint8_t> memory(REF_MEMORY);
    return memory.data();
}

// The card as a plain model.
struct RefCard {
    RefCard() = default;
    RefCard(const RefCard&) = delete;
    RefCard& operator=(const RefCard&) = delete;
    ~RefCard() {
        for (size_t page = 0; page < REF_PAGES; page++)
            if (reached[page]) std::memset(mem + page * SIMCARD_PAGE_SIZE, 0, SIMCARD_PAGE_SIZE);
    }

    SimCardConfig cfg;
    uint8_t page = 0;
    uint64_t page_writes = 0;
    struct {
        bool armed;     // a retention fault's byte written and not yet lost
        uint32_t left;  // cycles of its bank it still holds for
    } retention[SIMCARD_BANKS] = {};
    uint8_t last_read[SIMCARD_BANKS] = {};         // a faulty chip's previous read
    uint64_t leak_written_ns[SIMCARD_BANKS] = {};  // when a leaking bit was written
    uint8_t* mem = ref_memory();
    std::bitset<REF_PAGES> reached;  // pages of the banks a cycle read or wrote
    uint64_t frame_reads = 0, frame_writes = 0;
};

uint8_t& ref_byte(RefCard& c, int bank, uint32_t addr) {
    size_t at = (size_t)bank * SIMCARD_BANK_SIZE + addr;
    c.reached.set(at / SIMCARD_PAGE_SIZE);
    return c.mem[at];
}

// The first byte at which the card's storage differs from the model's, or
// REF_MEMORY. Only pages that a cycle reached, or that the card holds in
// memory, can differ: the card hands its pages back to the kernel when it
// is attached, so a page it does not hold was not written since, and reads
// as zeros, as the model's page does that no cycle reached. Reading every
// page would fault each one in again, most of the test's time.
size_t ref_first_difference(const RefCard& ref) {
    const uint8_t* card = &simcard.mem[0][0];
    size_t host_page = (size_t)sysconf(_SC_PAGESIZE);
    uintptr_t first = (uintptr_t)card & ~(host_page - 1);
    size_t span = (uintptr_t)card + REF_MEMORY - first;
    std::vector<unsigned char> held((span + host_page - 1) / host_page, 1);
    if (mincore((void*)first, span, held.data()) != 0) std::fill(held.begin(), held.end(), 1);
    for (size_t i = 0; i < held.size(); i++) {
        uintptr_t lo = std::max(first + i * host_page, (uintptr_t)card);
        uintptr_t hi = std::min(first + (i + 1) * host_page, (uintptr_t)card + REF_MEMORY);
        size_t from = lo - (uintptr_t)card, to = hi - (uintptr_t)card;
        bool reached = false;
        for (size_t page = from / SIMCARD_PAGE_SIZE; page <= (to - 1) / SIMCARD_PAGE_SIZE; page++)
            reached |= ref.reached[page];
        if (!(held[i] & 1) && !reached) continue;
        if (std::memcmp(card + from, ref.mem + from, to - from) == 0) continue;
        while (card[from] == ref.mem[from]) from++;
        return from;
    }
    return REF_MEMORY;
}

// A fault is on from its at_pages-th page-register write (0: from the
// start) up to its until_pages-th (0: for good).
bool ref_on(const RefCard& c, uint32_t at_pages, uint32_t until_pages) {
    return c.page_writes >= at_pages && (until_pages == 0 || c.page_writes <= until_pages);
}

uint32_t ref_set_bit(uint32_t v, int bit, bool level) {
    return level ? v | (1u << bit) : v & ~(1u << bit);
}

// Two bridged lines both carry the AND of their drivers, or the OR.
uint32_t ref_bridge(uint32_t v, int a, int b, bool wired_or) {
    bool x = (v >> a) & 1, y = (v >> b) & 1;
    bool level = wired_or ? (x || y) : (x && y);
    return ref_set_bit(ref_set_bit(v, a, level), b, level);
}

// A value through one group of lines, each board fault of the group that
// is on acting in the order the faults were given.
uint32_t ref_through(const RefCard& c, uint32_t v, SimBoardFaultKind stuck,
                     SimBoardFaultKind bridge) {
    for (const SimBoardFault& f : c.cfg.board_faults) {
        if (!ref_on(c, f.at_pages, f.until_pages)) continue;
        if (f.kind == stuck) v = ref_set_bit(v, f.a, f.high);
        if (f.kind == bridge) v = ref_bridge(v, f.a, f.b, f.high);
    }
    return v;
}

uint8_t ref_decoded_page(const RefCard& c) {
    return (uint8_t)ref_through(c, c.page, SIM_BOARD_PAGE_BIT, SIM_BOARD_PAGE_BRIDGE);
}

// The fitted chips that take part in a frame cycle: the decoded page's
// bank, any chip enable stuck active, and the chip enables shorted to one
// of those.
uint8_t ref_enabled(const RefCard& c) {
    uint8_t ce = (uint8_t)(1u << (ref_decoded_page(c) >> 5));
    for (const SimBoardFault& f : c.cfg.board_faults)
        if (f.kind == SIM_BOARD_CE_ACTIVE && ref_on(c, f.at_pages, f.until_pages))
            ce |= (uint8_t)(1u << f.a);
    for (int round = 0; round < SIMCARD_BOARD_FAULTS; round++)
        for (const SimBoardFault& f : c.cfg.board_faults) {
            uint8_t pair = (uint8_t)((1u << f.a) | (1u << f.b));
            if (f.kind == SIM_BOARD_CE_SHORT && ref_on(c, f.at_pages, f.until_pages) && (ce & pair))
                ce |= pair;
        }
    return ce & c.cfg.bank_mask;
}

const SimFault* ref_chip_fault(const RefCard& c, int bank) {
    const SimFault& f = c.cfg.faults[bank];
    return f.kind != SIM_FAULT_NONE && ref_on(c, f.at_pages, f.until_pages) ? &f : nullptr;
}

// The cell a chip's faulty address lines reach for `addr`.
uint32_t ref_cell(const SimFault& f, uint32_t addr) {
    if (f.kind == SIM_FAULT_ADDR) addr = ref_set_bit(addr, f.line, false);
    if (f.kind == SIM_FAULT_ADDR_HIGH) addr = ref_set_bit(addr, f.line, true);
    if (f.kind == SIM_FAULT_ADDR_AND) addr = ref_bridge(addr, f.line, f.line2, false);
    if (f.kind == SIM_FAULT_ADDR_OR) addr = ref_bridge(addr, f.line, f.line2, true);
    return addr & (SIMCARD_BANK_SIZE - 1);
}

// Every cycle of a bank with a retention fault counts down the time its
// byte holds; the cycle after the last finds the byte inverted.
void ref_retention_cycle(RefCard& c, int bank, const SimFault& f) {
    auto& r = c.retention[bank];
    if (!r.armed) return;
    if (r.left > 0) {
        r.left--;
        return;
    }
    ref_byte(c, bank, f.addr) ^= 0xFF;
    r.armed = false;
}

// The machine's time at the cycle the model is about to be shown: the bus
// makes it after the model has seen it.
uint64_t ref_now_ns() { return simclock_now_ns() + SIMCLOCK_CYCLE_NS; }

// The coupling faults of two bits as the memory-test literature defines
// them, between the aggressor bit (`mask` at `addr`) and the victim bit
// (`victim_mask` at `victim`), each set off by a write and taking effect on
// the victim after it, as the byte was written:
//   CFin <t; invert>  a write that moves the aggressor bit the way t
//                     (`rising`: from 0 to 1) inverts the victim bit;
//   CFid <t; v>       such a write sets the victim bit to v (`forced`);
//   CFst <s; v>       a write to either cell that leaves the aggressor bit
//                     in state s (`state`) leaves the victim bit at v.
bool ref_moved_the_way(const SimFault& f, uint8_t before, uint8_t after) {
    bool was = (before & f.mask) != 0, now = (after & f.mask) != 0;
    return was != now && now == f.rising;
}

void ref_set_victim(RefCard& c, int bank, const SimFault& f, bool level) {
    uint8_t& victim = ref_byte(c, bank, f.victim);
    victim = (uint8_t)(level ? victim | f.victim_mask : victim & ~f.victim_mask);
}

void ref_couple(RefCard& c, int bank, const SimFault& f, uint32_t addr, uint8_t old,
                uint8_t value) {
    switch (f.kind) {
        case SIM_FAULT_CF_INVERT:
            if (addr == f.addr && ref_moved_the_way(f, old, value))
                ref_byte(c, bank, f.victim) ^= f.victim_mask;
            return;
        case SIM_FAULT_CF_IDEMPOTENT:
            if (addr == f.addr && ref_moved_the_way(f, old, value))
                ref_set_victim(c, bank, f, f.forced);
            return;
        case SIM_FAULT_CF_STATE: {
            bool aggressor = (ref_byte(c, bank, f.addr) & f.mask) != 0;
            if ((addr == f.addr || addr == f.victim) && aggressor == f.state)
                ref_set_victim(c, bank, f, f.forced);
            return;
        }
        default:
            ADD_FAILURE() << "fault kind " << (int)f.kind << " is no coupling of a transition";
    }
}

// The faults set off by an operation on a bit that is no transition: a
// fault of one bit acts on it (`mask` at `addr`), a coupled one on the
// victim bit and only while the aggressor bit holds `state` at the time.
bool ref_coupled_op(const SimFault& f) {
    return f.kind == SIM_FAULT_CF_TRANSITION || f.kind == SIM_FAULT_CF_WRITE_DISTURB ||
           f.kind == SIM_FAULT_CF_READ_DESTRUCTIVE || f.kind == SIM_FAULT_CF_DECEPTIVE_READ ||
           f.kind == SIM_FAULT_CF_INCORRECT_READ;
}

bool ref_op_bit_here(RefCard& c, int bank, const SimFault& f, uint32_t addr, uint8_t* bit) {
    bool coupled = ref_coupled_op(f);
    *bit = coupled ? f.victim_mask : f.mask;
    if (addr != (coupled ? f.victim : f.addr)) return false;
    return !coupled || ((ref_byte(c, bank, f.addr) & f.mask) != 0) == f.state;
}

// A disturb coupling's victim bit turns when it holds `held`.
void ref_disturb(RefCard& c, int bank, const SimFault& f) {
    uint8_t& victim = ref_byte(c, bank, f.victim);
    if (((victim & f.victim_mask) != 0) == f.held) victim ^= f.victim_mask;
}

uint8_t ref_fault_read(RefCard& c, int bank, uint32_t addr, const SimFault* f);

uint8_t ref_chip_read(RefCard& c, int bank, uint32_t addr) {
    const SimFault* f = ref_chip_fault(c, bank);
    if (!f) return ref_byte(c, bank, addr);
    uint8_t value = ref_fault_read(c, bank, addr, f);
    c.last_read[bank] = value;
    return value;
}

uint8_t ref_fault_read(RefCard& c, int bank, uint32_t addr, const SimFault* f) {
    uint8_t stored = ref_byte(c, bank, addr);
    bool here = addr == f->addr;
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
            return 0xFF;
        case SIM_FAULT_DEAD:
            return 0x00;
        case SIM_FAULT_STUCK_HIGH:
            return stored | f->mask;
        case SIM_FAULT_STUCK_LOW:
            return stored & (uint8_t)~f->mask;
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            return ref_byte(c, bank, ref_cell(*f, addr));
        case SIM_FAULT_FLIP:
            return here ? stored ^ f->mask : stored;
        case SIM_FAULT_CELL_HIGH:
            return here ? stored | f->mask : stored;
        case SIM_FAULT_CELL_LOW:
            return here ? stored & (uint8_t)~f->mask : stored;
        case SIM_FAULT_NO_RISE:  // faults of writes
        case SIM_FAULT_NO_FALL:
        case SIM_FAULT_COUPLE:
        case SIM_FAULT_CF_INVERT:
        case SIM_FAULT_CF_IDEMPOTENT:
        case SIM_FAULT_CF_STATE:
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
            return stored;
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ: {
            uint8_t bit = 0;
            if (!ref_op_bit_here(c, bank, *f, addr, &bit) || ((stored & bit) != 0) != f->held)
                return stored;
            uint8_t turned = stored ^ bit;
            bool destroys =
                f->kind != SIM_FAULT_INCORRECT_READ && f->kind != SIM_FAULT_CF_INCORRECT_READ;
            bool gives_turned =
                f->kind != SIM_FAULT_DECEPTIVE_READ && f->kind != SIM_FAULT_CF_DECEPTIVE_READ;
            if (destroys) ref_byte(c, bank, addr) = turned;
            return gives_turned ? turned : stored;
        }
        case SIM_FAULT_CF_DISTURB:
            if (f->by_read && here && ((stored & f->mask) != 0) == f->state)
                ref_disturb(c, bank, *f);
            return stored;
        case SIM_FAULT_STUCK_OPEN:
            return here ? c.last_read[bank] : stored;
        case SIM_FAULT_LEAK: {
            uint8_t forced = f->forced ? f->mask : 0;
            bool held_long =
                ref_now_ns() - c.leak_written_ns[bank] >= (uint64_t)f->accesses * 1000000;
            if (here && (stored & f->mask) != forced && held_long)
                ref_byte(c, bank, addr) = (uint8_t)((stored & ~f->mask) | forced);
            return ref_byte(c, bank, addr);
        }
        case SIM_FAULT_RETENTION:
            ref_retention_cycle(c, bank, *f);
            return ref_byte(c, bank, addr);
        case SIM_FAULT_NONE:
        case SIM_FAULT_KINDS:
            break;
    }
    ADD_FAILURE() << "chip fault kind " << (int)f->kind << " has no reference model";
    return stored;
}

void ref_chip_write(RefCard& c, int bank, uint32_t addr, uint8_t value) {
    uint8_t& stored = ref_byte(c, bank, addr);
    const SimFault* f = ref_chip_fault(c, bank);
    if (!f) {
        stored = value;
        return;
    }
    bool here = addr == f->addr;
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
        case SIM_FAULT_DEAD:
            return;
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            ref_byte(c, bank, ref_cell(*f, addr)) = value;
            return;
        case SIM_FAULT_NO_RISE:
        case SIM_FAULT_NO_FALL:
            // Each bit of the mask keeps its old value when the write would
            // move it the way it cannot go.
            for (int bit = 0; bit < 8 && here; bit++) {
                uint8_t m = (uint8_t)(1u << bit);
                if (!(f->mask & m)) continue;
                bool was = stored & m, becomes = value & m;
                bool blocked = f->kind == SIM_FAULT_NO_RISE ? !was && becomes : was && !becomes;
                if (blocked) value = (uint8_t)(was ? value | m : value & ~m);
            }
            stored = value;
            return;
        case SIM_FAULT_COUPLE:
            stored = value;
            if (here) ref_byte(c, bank, f->victim) ^= f->mask;
            return;
        case SIM_FAULT_RETENTION:
            ref_retention_cycle(c, bank, *f);
            stored = value;
            if (here) {
                c.retention[bank].armed = true;
                c.retention[bank].left = f->accesses;
            }
            return;
        case SIM_FAULT_CF_INVERT:
        case SIM_FAULT_CF_IDEMPOTENT:
        case SIM_FAULT_CF_STATE: {
            uint8_t old = stored;
            stored = value;
            ref_couple(c, bank, *f, addr, old, value);
            return;
        }
        case SIM_FAULT_STUCK_OPEN:
            if (!here) stored = value;
            return;
        case SIM_FAULT_LEAK:
            stored = value;
            if (here) c.leak_written_ns[bank] = ref_now_ns();
            return;
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_TRANSITION: {
            uint8_t bit = 0;
            if (ref_op_bit_here(c, bank, *f, addr, &bit)) {
                bool was = stored & bit, becomes = value & bit;
                bool disturbed =
                    f->kind != SIM_FAULT_CF_TRANSITION && was == f->held && becomes == f->held;
                bool blocked =
                    f->kind == SIM_FAULT_CF_TRANSITION && was != becomes && becomes == f->rising;
                if (disturbed || blocked) value ^= bit;
            }
            stored = value;
            return;
        }
        case SIM_FAULT_CF_DISTURB: {
            bool was = stored & f->mask, becomes = value & f->mask;
            stored = value;
            if (!f->by_read && here && was == f->state && becomes == f->state)
                ref_disturb(c, bank, *f);
            return;
        }
        case SIM_FAULT_STUCK_HIGH:  // faults of reads
        case SIM_FAULT_STUCK_LOW:
        case SIM_FAULT_FLIP:
        case SIM_FAULT_CELL_HIGH:
        case SIM_FAULT_CELL_LOW:
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
            stored = value;
            return;
        case SIM_FAULT_NONE:
        case SIM_FAULT_KINDS:
            break;
    }
    ADD_FAILURE() << "chip fault kind " << (int)f->kind << " has no reference model";
}

// The board faults the model's line, enable and register code above act
// on; a new kind fails the build here (-Wswitch) until it has its place.
bool ref_models_board_fault(SimBoardFaultKind kind) {
    switch (kind) {
        case SIM_BOARD_PAGE_BIT:
        case SIM_BOARD_PAGE_BRIDGE:
        case SIM_BOARD_CE_ACTIVE:
        case SIM_BOARD_CE_SHORT:
        case SIM_BOARD_DATA_BIT:
        case SIM_BOARD_DATA_BRIDGE:
        case SIM_BOARD_MASK_BIT:
        case SIM_BOARD_ADDR_BIT:
        case SIM_BOARD_ADDR_BRIDGE:
        case SIM_BOARD_REG_BIT:
            return true;
        case SIM_BOARD_NONE:
        case SIM_BOARD_FAULT_KINDS:
            break;
    }
    return false;
}

uint32_t ref_bank_addr(const RefCard& c, uint32_t frame_addr) {
    uint32_t offset =
        ref_through(c, frame_addr & REF_OFFSET_MASK, SIM_BOARD_ADDR_BIT, SIM_BOARD_ADDR_BRIDGE) &
        REF_OFFSET_MASK;
    return (uint32_t)(ref_decoded_page(c) % 32) * SIMCARD_PAGE_SIZE + offset;
}

// The enabled chips drive the data lines together: a 0 wins; none, 0xFF.
uint8_t ref_frame_read(RefCard& c, uint32_t addr) {
    c.frame_reads++;
    uint32_t in_bank = ref_bank_addr(c, addr);
    uint8_t enabled = ref_enabled(c), value = 0xFF;
    for (int bank = 0; bank < SIMCARD_BANKS; bank++)
        if (enabled & (1u << bank)) value &= ref_chip_read(c, bank, in_bank);
    return (uint8_t)ref_through(c, value, SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BRIDGE);
}

void ref_frame_write(RefCard& c, uint32_t addr, uint8_t value) {
    c.frame_writes++;
    value = (uint8_t)ref_through(c, value, SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BRIDGE);
    uint32_t in_bank = ref_bank_addr(c, addr);
    uint8_t enabled = ref_enabled(c);
    for (int bank = 0; bank < SIMCARD_BANKS; bank++)
        if (enabled & (1u << bank)) ref_chip_write(c, bank, in_bank, value);
}

void ref_port_write(RefCard& c, int reg, uint8_t value) {
    if (reg != SIMCARD_REG_PAGE) return;
    c.page_writes++;
    c.page = value;
}

// The bits a register drives (the switch registers' others read junk).
uint8_t ref_driven_bits(int reg) {
    if (reg == SIMCARD_REG_DIP_LOW) return 0x0F;
    if (reg == SIMCARD_REG_DIP_HIGH) return 0x03;
    return 0xFF;
}

uint8_t ref_port_read(const RefCard& c, int reg) {
    uint32_t v = 0;
    switch (reg) {
        case SIMCARD_REG_DIP_LOW:
            v = c.cfg.dip_low;
            break;
        case SIMCARD_REG_DIP_HIGH:
            v = c.cfg.dip_high;
            break;
        case SIMCARD_REG_BUILD_ID:
            v = c.cfg.build_id;
            break;
        case SIMCARD_REG_RESERVED:
            v = 0x00;
            break;
        case SIMCARD_REG_BANK_MASK:
            v = c.cfg.bank_mask;
            for (const SimBoardFault& f : c.cfg.board_faults)
                if (f.kind == SIM_BOARD_MASK_BIT && ref_on(c, f.at_pages, f.until_pages))
                    v &= ~(1u << f.a);
            break;
        case SIMCARD_REG_SIG_0:
            v = SIMCARD_SIG_0;
            break;
        case SIMCARD_REG_SIG_1:
            v = SIMCARD_SIG_1;
            break;
        case SIMCARD_REG_HW_VERSION:
            v = c.cfg.hw_version;
            break;
    }
    for (const SimBoardFault& f : c.cfg.board_faults)
        if (f.kind == SIM_BOARD_REG_BIT && f.a == reg && ref_on(c, f.at_pages, f.until_pages))
            v = ref_set_bit(v, f.b, f.high);
    return (uint8_t)(v & ref_driven_bits(reg));
}

// One case: the fault words, the banks fitted, how its cycles reach the bus.
struct RefScenario {
    std::vector<std::string> chip_words;  // BANK:KIND...
    std::vector<std::string> board_words;
    uint8_t bank_mask;
    bool logged;      // a bus log is kept: every cycle takes the slow path
    bool frame_hook;  // a frame-cycle hook is set: the frame has no direct storage
    bool watched;     // hooks see each frame access and each run on watched storage
    std::string text() const {
        std::string t = "mask=" + std::to_string(bank_mask) + (logged ? " logged" : "") +
                        (frame_hook ? " hooked" : "") + (watched ? " watched" : "");
        for (const std::string& w : chip_words) t += " --fault " + w;
        for (const std::string& w : board_words) t += " --card-fault " + w;
        return t;
    }
};

uint64_t ref_hooked_cycles;
void ref_count_frame_cycle() { ref_hooked_cycles++; }
void ref_count_frame_access(bool, uint16_t, uint8_t) { ref_hooked_cycles++; }
void ref_count_frame_run(bool, uint16_t, uint32_t count, const uint8_t*) {
    ref_hooked_cycles += count;
}

// Where the cycles go: every single address line (so that a line stuck or
// bridged joins two of them), the ends of a page, a few more, and often the
// chip faults' own cells in their banks.
struct RefPlaces {
    std::vector<uint32_t> offsets;
    std::vector<uint32_t> pages;  // within a bank
    std::vector<uint32_t> cells;  // a bank x 512 KB + an address in it
};

RefPlaces ref_places(const SimCardConfig& cfg, std::mt19937_64& rng) {
    RefPlaces p;
    p.offsets = {0, REF_OFFSET_MASK};
    p.pages = {0, 31};
    for (int bit = 0; bit < 14; bit++) p.offsets.push_back(1u << bit);
    for (int bit = 0; bit < 5; bit++) p.pages.push_back(1u << bit);
    for (int i = 0; i < 4; i++) p.offsets.push_back((uint32_t)(rng() % SIMCARD_PAGE_SIZE));
    for (int bank = 0; bank < SIMCARD_BANKS; bank++) {
        const SimFault& f = cfg.faults[bank];
        if (f.kind == SIM_FAULT_NONE) continue;
        for (uint32_t addr : {f.addr, f.victim}) p.cells.push_back(bank * SIMCARD_BANK_SIZE + addr);
    }
    return p;
}

// One case on its way: the scenario, the model, the random cycles' source
// and where they go, and the cycles so far, for the report of a difference.
struct RefRun {
    const RefScenario& s;
    uint64_t seed;
    RefCard ref;
    std::mt19937_64 rng;
    RefPlaces places;
    uint32_t cell = 0;  // the page step's faulty cell, when at_cell
    bool at_cell = false;
    std::string trace;
    RefRun(const RefScenario& scenario, uint64_t case_seed) : s(scenario), seed(case_seed) {}
};

uint64_t ref_below(RefRun& r, uint64_t n) { return r.rng() % n; }

// The card of the scenario, on the bus with the hooks and log it asks for,
// and the model of it; false when a word is refused or a board fault has no
// model.
bool ref_attach(RefRun& r) {
    SimCardConfig cfg = SIMCARD_DEFAULTS;
    cfg.bank_mask = r.s.bank_mask;
    bool taken[SIMCARD_BANKS] = {};
    std::string error;
    for (const std::string& w : r.s.chip_words)
        if (!bench_parse_bank_fault(w, cfg, taken, error)) {
            ADD_FAILURE() << error;
            return false;
        }
    for (const std::string& w : r.s.board_words)
        if (!bench_parse_board_fault(w, cfg, error)) {
            ADD_FAILURE() << error;
            return false;
        }
    for (const SimBoardFault& f : cfg.board_faults)
        if (f.kind != SIM_BOARD_NONE && !ref_models_board_fault(f.kind)) {
            ADD_FAILURE() << "board fault kind " << (int)f.kind << " has no reference model";
            return false;
        }
    simbus_reset();
    simcard_attach(cfg);
    if (r.s.frame_hook) simcard_set_frame_cycle_hook(ref_count_frame_cycle);
    if (r.s.watched) simcard_set_frame_access_hook(ref_count_frame_access, ref_count_frame_run);
    if (r.s.logged) simbus_log_start(1u << 20);
    ref_hooked_cycles = 0;
    r.ref.cfg = cfg;
    r.rng.seed(r.seed);
    r.places = ref_places(cfg, r.rng);
    return true;
}

// An offset of the page step's faulty cell, of the places, or any.
uint32_t ref_offset(RefRun& r) {
    uint64_t pick = ref_below(r, 6);
    if (r.at_cell && pick < 2) return r.cell & REF_OFFSET_MASK;
    if (pick < 5) return r.places.offsets[ref_below(r, r.places.offsets.size())];
    return (uint32_t)ref_below(r, SIMCARD_PAGE_SIZE);
}

// A page of the bank of a faulty cell, or any.
uint8_t ref_next_page(RefRun& r) {
    r.at_cell = !r.places.cells.empty() && ref_below(r, 2);
    if (r.at_cell) r.cell = r.places.cells[ref_below(r, r.places.cells.size())];
    uint32_t bank = r.at_cell ? r.cell / SIMCARD_BANK_SIZE : (uint32_t)ref_below(r, 8);
    uint32_t page = r.at_cell && ref_below(r, 2)
                        ? r.cell % SIMCARD_BANK_SIZE / SIMCARD_PAGE_SIZE
                        : r.places.pages[ref_below(r, r.places.pages.size())];
    return (uint8_t)(ref_below(r, 5) ? bank * 32 + page : ref_below(r, 256));
}

// True, and reported, when the card gave `got` where the model gives `want`.
bool ref_differs(RefRun& r, const std::string& what, unsigned got, unsigned want) {
    if (got == want) return false;
    ADD_FAILURE() << r.s.text() << " (seed " << r.seed << "): " << what << " reads 0x" << std::hex
                  << got << ", the model 0x" << want << std::dec << "\nafter:" << r.trace;
    return true;
}

// One frame byte read, through the bus or from the frame's plain storage
// (counted into `plain_reads`); false when it differs from the model's.
bool ref_read_byte(RefRun& r, uint32_t off, const uint8_t* storage, uint64_t* plain_reads) {
    uint8_t want = ref_frame_read(r.ref, REF_FRAME + off);
    uint8_t got;
    if (storage) {
        got = storage[off];
        ++*plain_reads;
    } else {
        got = simbus_mem_read(REF_FRAME + off);
    }
    return !ref_differs(r, "frame byte " + std::to_string(off), got, want);
}

void ref_write_byte(RefRun& r, uint32_t off, uint8_t value, uint8_t* storage,
                    uint64_t* plain_writes) {
    ref_frame_write(r.ref, REF_FRAME + off, value);
    if (storage) {
        storage[off] = value;
        ++*plain_writes;
    } else {
        simbus_mem_write(REF_FRAME + off, value);
    }
}

bool ref_register_read(RefRun& r) {
    int reg = (int)ref_below(r, SIMCARD_REGS);
    uint8_t got = simbus_port_read((uint16_t)(SIMCARD_DEFAULTS.base + reg));
    return !ref_differs(r, "register " + std::to_string(reg), got & ref_driven_bits(reg),
                        ref_port_read(r.ref, reg));
}

void ref_write_run(RefRun& r) {
    uint32_t start = ref_offset(r), count = 1 + (uint32_t)ref_below(r, 64);
    count = std::min(count, SIMCARD_PAGE_SIZE - start);
    uint8_t value = (uint8_t)r.rng();
    simbus_mem_write_run(REF_FRAME + start, count, value);
    for (uint32_t i = 0; i < count; i++) ref_frame_write(r.ref, REF_FRAME + start + i, value);
    r.trace += " run " + std::to_string(start) + "+" + std::to_string(count);
}

// The platform's run of accesses on the frame's plain storage, then a run
// on the watched storage, shown to the card.
bool ref_storage_runs(RefRun& r) {
    const uint8_t* rs = simbus_plain_read_storage(REF_FRAME_BLOCK);
    uint8_t* ws = simbus_plain_write_storage(REF_FRAME_BLOCK);
    uint64_t reads = 0, writes = 0;
    for (int i = 0, n = 1 + (int)ref_below(r, 32); i < n; i++) {
        uint32_t off = ref_offset(r);
        if (ref_below(r, 2)) {
            if (!ref_read_byte(r, off, rs, &reads)) return false;
        } else {
            ref_write_byte(r, off, (uint8_t)r.rng(), ws, &writes);
        }
    }
    if (reads || writes) simbus_count_plain(REF_FRAME_BLOCK, rs, ws, reads, writes);
    r.trace += " plain";
    uint8_t* watched = simbus_watched_storage(REF_FRAME_BLOCK);
    if (!watched) return true;
    uint32_t start = ref_offset(r), count = 1 + (uint32_t)ref_below(r, 64);
    count = std::min(count, SIMCARD_PAGE_SIZE - start);
    bool write = ref_below(r, 2);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t off = start + i;
        if (write) {
            uint8_t value = (uint8_t)r.rng();
            ref_frame_write(r.ref, REF_FRAME + off, value);
            watched[off] = value;
        } else if (ref_differs(r, "watched byte " + std::to_string(off), watched[off],
                               ref_frame_read(r.ref, REF_FRAME + off))) {
            return false;
        }
    }
    simbus_watched_run(REF_FRAME_BLOCK, watched, write, start, count);
    r.trace += " watched " + std::to_string(start) + "+" + std::to_string(count);
    return true;
}

// One random cycle or run of the page step; false after a difference.
bool ref_step_op(RefRun& r) {
    switch (ref_below(r, 8)) {
        case 0:
            return ref_register_read(r);
        case 1:
            ref_write_run(r);
            return true;
        case 2:
            return ref_storage_runs(r);
        case 3:
        case 4: {
            uint32_t off = ref_offset(r);
            ref_write_byte(r, off, (uint8_t)r.rng(), nullptr, nullptr);
            r.trace += " w" + std::to_string(off);
            return true;
        }
        default: {
            uint32_t off = ref_offset(r);
            if (!ref_read_byte(r, off, nullptr, nullptr)) return false;
            r.trace += " r" + std::to_string(off);
            return true;
        }
    }
}

// The memory left in each bank and the cycle counts against the model's.
bool ref_check_end(RefRun& r) {
    if (r.s.logged) simbus_log_stop();
    size_t i = ref_first_difference(r.ref);
    if (i < REF_MEMORY) {
        ADD_FAILURE() << r.s.text() << " (seed " << r.seed << "): bank " << i / SIMCARD_BANK_SIZE
                      << " holds 0x" << std::hex
                      << (int)simcard.mem[i / SIMCARD_BANK_SIZE][i % SIMCARD_BANK_SIZE] << " at 0x"
                      << i % SIMCARD_BANK_SIZE << ", the model 0x" << (int)r.ref.mem[i];
        return false;
    }
    EXPECT_EQ(simbus_block_reads(REF_FRAME_BLOCK), r.ref.frame_reads) << r.s.text();
    EXPECT_EQ(simbus_block_writes(REF_FRAME_BLOCK), r.ref.frame_writes) << r.s.text();
    if (r.s.frame_hook || r.s.watched) {
        EXPECT_EQ(ref_hooked_cycles, r.ref.frame_reads + r.ref.frame_writes) << r.s.text();
    }
    return true;
}

// Runs `s` through the bus and the model: 40 page steps of random cycles;
// false after the first difference (reported), so that one fault does not
// report a thousand bytes.
bool ref_run(const RefScenario& s, uint64_t seed) {
    RefRun r(s, seed);
    if (!ref_attach(r)) return false;
    const int page_writes = 40;
    for (int step = 0; step < page_writes; step++) {
        uint8_t page = ref_next_page(r);
        r.trace += " page " + std::to_string(page);
        simbus_port_write(SIMCARD_DEFAULTS.base, page);
        ref_port_write(r.ref, SIMCARD_REG_PAGE, page);
        for (int op = 0, ops = 1 + (int)ref_below(r, 24); op < ops; op++)
            if (!ref_step_op(r)) return false;
    }
    return ref_check_end(r);
}

// A fault word's numbers: bank cycles few enough that a retention fault
// shows within a case, a leak's time 0 (it turns at the first read after a
// write) or a second (longer than a case), everything else anywhere in its
// range.
std::string ref_word(BenchFaultGroup group, size_t row, size_t variant, std::mt19937_64& rng) {
    return bench_fault_word(group, row, variant, [&](FaultArg arg, uint64_t below) -> uint64_t {
        if (arg == ARG_MILLISECONDS) return rng() % 2 ? 1000 : 0;
        return rng() % (arg == ARG_BANK_CYCLES ? std::min<uint64_t>(below, 48) : below);
    });
}

// From the start, from a later page-register write, or for a window of them.
std::string ref_window(unsigned which, std::mt19937_64& rng) {
    unsigned from = 1 + (unsigned)(rng() % 20), until = from + (unsigned)(rng() % 12);
    if (which % 3 == 1) return "@pages=" + std::to_string(from);
    if (which % 3 == 2) return "@pages=" + std::to_string(from) + "-" + std::to_string(until);
    return "";
}

constexpr unsigned REF_CASES_PER_KIND = 9;

// One kind of a fault table: its group and row, and a name for the case.
struct RefKind {
    BenchFaultGroup group;
    size_t row;
    std::string name;
};

// Every kind of both tables, a case each, so that a kind added to a table
// is a case at once.
std::vector<RefKind> ref_kinds() {
    std::vector<RefKind> kinds;
    for (BenchFaultGroup group : {BENCH_CHIP_FAULTS, BENCH_BOARD_FAULTS}) {
        std::vector<BenchFaultForm> forms = bench_fault_forms(group);
        for (size_t row = 0; row < forms.size(); row++)
            kinds.push_back(RefKind{
                group, row,
                test_case_name(((group == BENCH_CHIP_FAULTS ? "chip_" : "board_") + forms[row].name)
                                   .c_str())});
    }
    return kinds;
}

// Each choice of the kind's last word: cases with the fault alone and
// beside a fault of the other group. The seeds go on from the rows before
// in the table, so that every row has cases of its own.
void ref_check_kind(BenchFaultGroup group, size_t row) {
    std::vector<BenchFaultForm> kinds = bench_fault_forms(group);
    std::vector<BenchFaultForm> chip_kinds = bench_fault_forms(BENCH_CHIP_FAULTS);
    std::vector<BenchFaultForm> board_kinds = bench_fault_forms(BENCH_BOARD_FAULTS);
    ASSERT_LT(row, kinds.size());
    uint64_t seed = group * 100000;
    for (size_t r = 0; r < row; r++)
        seed += std::max<size_t>(1, kinds[r].variants.size()) * REF_CASES_PER_KIND;
    size_t variants = std::max<size_t>(1, kinds[row].variants.size());
    for (size_t variant = 0; variant < variants; variant++) {
        for (unsigned n = 0; n < REF_CASES_PER_KIND; n++) {
            std::mt19937_64 rng(++seed);
            RefScenario s;
            unsigned bank = (unsigned)(rng() % SIMCARD_BANKS);
            s.bank_mask = (uint8_t)((rng() % 4 ? rng() : 0xFF) | (1u << bank));
            s.logged = n % 4 == 1;
            s.frame_hook = n % 4 == 2;
            s.watched = n % 4 == 3;
            std::string word = ref_word(group, row, variant, rng) + ref_window(n, rng);
            bool beside = n >= REF_CASES_PER_KIND / 2;
            if (group == BENCH_CHIP_FAULTS) {
                s.chip_words.push_back(std::to_string(bank) + ":" + word);
                size_t other = rng() % board_kinds.size();
                if (beside)
                    s.board_words.push_back(ref_word(
                        BENCH_BOARD_FAULTS, other,
                        rng() % std::max<size_t>(1, board_kinds[other].variants.size()), rng));
            } else {
                s.board_words.push_back(word);
                size_t other = rng() % chip_kinds.size();
                if (beside)
                    s.chip_words.push_back(
                        std::to_string(bank) + ":" +
                        ref_word(BENCH_CHIP_FAULTS, other,
                                 rng() % std::max<size_t>(1, chip_kinds[other].variants.size()),
                                 rng));
            }
            if (!ref_run(s, seed)) return;
        }
    }
}

void PrintTo(const RefKind& kind, std::ostream* os) { *os << kind.name; }

class SimcardReferenceKind : public testing::TestWithParam<RefKind> {};

TEST_P(SimcardReferenceKind, AgreesWithThePlainModel) {
    ref_check_kind(GetParam().group, GetParam().row);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SimcardReferenceKind, testing::ValuesIn(ref_kinds()),
                         [](const testing::TestParamInfo<RefKind>& info) {
                             return info.param.name;
                         });

TEST(SimcardReference, AHealthyCardAgreesWithThePlainModel) {
    for (uint64_t seed = 1; seed <= 4; seed++) {
        RefScenario s{{}, {}, 0xFF, seed == 2, seed == 3, seed == 4};
        if (!ref_run(s, seed)) return;
    }
}

}  // namespace
