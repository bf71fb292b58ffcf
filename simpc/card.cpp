// The card's register block at its base and the page frame behind the page
// register: the page register decodes a page and the chip enables of the
// banks, every enabled chip takes part in a frame cycle, and the injected
// bank and board faults act where the hardware would. What the faults
// compile to at a page-register write ("Exact:" below) is held against a
// plain model of the card by tests/simpc/simcard_reference_test.cpp.
#include "simpc/card.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "simpc/bus.h"
#include "simpc/clock.h"

SimCard simcard;

const SimCardConfig SIMCARD_DEFAULTS = {
    true, 0x268, 0x11, 0x08, 0x0F, 0xD000, 0x01, 0x02, {}, {},
};

uint8_t simcard_dip_for_base(uint16_t base) {
    switch (base) {
        case 0x268:
            return 0x01;
        case 0x208:
            return 0x02;
        case 0x218:
            return 0x04;
        case 0x258:
            return 0x08;
        default:
            return 0x00;
    }
}

uint8_t simcard_dip_for_frame(uint16_t frame_seg) {
    switch (frame_seg) {
        case 0xE000:
            return 0x01;
        case 0xD000:
            return 0x02;
        default:
            return 0x00;
    }
}

// A fault given @pages=N is there from the Nth page-register write on; one
// given @pages=N-M only from the Nth to the Mth.
static bool switched_on(uint32_t at_pages, uint32_t until_pages) {
    return simcard.page_writes >= at_pages && (!until_pages || simcard.page_writes <= until_pages);
}

static const SimFault* bank_fault(int bank) {
    const SimFault& f = simcard.cfg.faults[bank];
    return f.kind != SIM_FAULT_NONE && switched_on(f.at_pages, f.until_pages) ? &f : nullptr;
}

static bool board_fault_on(const SimBoardFault& f, SimBoardFaultKind kind) {
    return f.kind == kind && switched_on(f.at_pages, f.until_pages);
}

static uint32_t stuck_bit(uint32_t v, int bit, bool high) {
    uint32_t m = 1u << bit;
    return high ? v | m : v & ~m;
}

// Two bridged lines both carry the AND of what drives them (the OR when the
// stronger driver is the high one).
static uint32_t bridged_bits(uint32_t v, int a, int b, bool wired_or) {
    uint32_t x = (v >> a) & 1, y = (v >> b) & 1;
    bool level = wired_or ? x | y : x & y;
    return stuck_bit(stuck_bit(v, a, level), b, level);
}

// A value after the stuck and bridged lines of one group (the page
// register's outputs, the shared data lines or the frame-offset lines), in
// the order the faults were given.
static uint32_t through_lines(uint32_t v, SimBoardFaultKind bit_kind,
                              SimBoardFaultKind bridge_kind) {
    for (const SimBoardFault& f : simcard.cfg.board_faults) {
        if (board_fault_on(f, bit_kind)) v = stuck_bit(v, f.a, f.high);
        if (board_fault_on(f, bridge_kind)) v = bridged_bits(v, f.a, f.b, f.high);
    }
    return v;
}

static bool lines_faulty(SimBoardFaultKind bit_kind, SimBoardFaultKind bridge_kind) {
    for (const SimBoardFault& f : simcard.cfg.board_faults)
        if (board_fault_on(f, bit_kind) || board_fault_on(f, bridge_kind)) return true;
    return false;
}

// The chip enables for a decoded page: its bank's (bits 5-7), any stuck
// active, and every one shorted to an enabled one. Only fitted chips answer.
static uint8_t chip_enables(uint8_t page) {
    uint8_t ce = (uint8_t)(1u << (page >> 5));
    for (const SimBoardFault& f : simcard.cfg.board_faults)
        if (board_fault_on(f, SIM_BOARD_CE_ACTIVE)) ce |= (uint8_t)(1u << f.a);
    for (bool grew = true; grew;) {  // shorts may chain
        grew = false;
        for (const SimBoardFault& f : simcard.cfg.board_faults) {
            uint8_t pair = (uint8_t)((1u << f.a) | (1u << f.b));
            if (board_fault_on(f, SIM_BOARD_CE_SHORT) && (ce & pair) && (ce & pair) != pair) {
                ce |= pair;
                grew = true;
            }
        }
    }
    return ce & simcard.cfg.bank_mask;
}

static uint8_t masked_banks() {
    uint8_t m = 0;
    for (const SimBoardFault& f : simcard.cfg.board_faults)
        if (board_fault_on(f, SIM_BOARD_MASK_BIT)) m |= (uint8_t)(1u << f.a);
    return m;
}

// What the faults that are on compile to for the cycles up to the next
// page-register write. Exact because a fault switches on or off only at a
// page-register write (the count it depends on changes nowhere else) and the
// configuration changes only at simcard_attach, and both end in select_page.
struct CompiledFaults {
    const SimFault* bank[SIMCARD_BANKS];  // each chip's fault that is on, or null
    // The data and frame-offset lines after their faults, for every value,
    // with the faults they were worked out from (see lines_changed).
    SimBoardFault data_key[SIMCARD_BOARD_FAULTS];
    SimBoardFault offset_key[SIMCARD_BOARD_FAULTS];
    uint8_t data[256];
    uint16_t offset[SIMCARD_PAGE_SIZE];
    // A register reads (value & reg_and) | reg_or: its stuck bits in order.
    uint8_t reg_and[SIMCARD_REGS], reg_or[SIMCARD_REGS];
    uint8_t bank_mask_reads;  // the bank mask register without its masked banks
    // The selected page's storage in each enabled chip, when none of them
    // has a fault on; else fault_free_chips is -1.
    uint8_t* chip_pages[SIMCARD_BANKS];
    int fault_free_chips;
};

static CompiledFaults compiled;

// Brings `key` up to the faults of one group of lines that are on now, slot
// by slot, and says whether that changed it. A table worked out from the
// faults of its key stays right while the key does not change: through_lines
// depends on nothing else.
static bool lines_changed(SimBoardFault* key, SimBoardFaultKind bit_kind,
                          SimBoardFaultKind bridge_kind) {
    bool changed = false;
    for (int i = 0; i < SIMCARD_BOARD_FAULTS; i++) {
        const SimBoardFault& f = simcard.cfg.board_faults[i];
        SimBoardFault now = {SIM_BOARD_NONE, 0, 0, false, 0, 0};
        if (board_fault_on(f, bit_kind) || board_fault_on(f, bridge_kind))
            now = SimBoardFault{f.kind, f.a, f.b, f.high, 0, 0};
        if (now.kind != key[i].kind || now.a != key[i].a || now.b != key[i].b ||
            now.high != key[i].high) {
            key[i] = now;
            changed = true;
        }
    }
    return changed;
}

// A register's stuck output bits, one after the other, as one AND and OR.
static void compile_register_faults() {
    for (int reg = 0; reg < SIMCARD_REGS; reg++) {
        uint32_t keep = 0xFF, set = 0;
        for (const SimBoardFault& f : simcard.cfg.board_faults) {
            if (!board_fault_on(f, SIM_BOARD_REG_BIT) || f.a != reg) continue;
            keep = stuck_bit(keep, f.b, f.high);
            set = stuck_bit(set, f.b, f.high);
        }
        compiled.reg_and[reg] = (uint8_t)keep;
        compiled.reg_or[reg] = (uint8_t)set;
    }
}

static void compile_faults() {
    for (int bank = 0; bank < SIMCARD_BANKS; bank++) compiled.bank[bank] = bank_fault(bank);
    if (lines_changed(compiled.data_key, SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BRIDGE))
        for (uint32_t v = 0; v < 256; v++)
            compiled.data[v] = (uint8_t)through_lines(v, SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BRIDGE);
    if (lines_changed(compiled.offset_key, SIM_BOARD_ADDR_BIT, SIM_BOARD_ADDR_BRIDGE))
        for (uint32_t v = 0; v < SIMCARD_PAGE_SIZE; v++)  // lines beyond A13 do not leave the page
            compiled.offset[v] =
                (uint16_t)(through_lines(v, SIM_BOARD_ADDR_BIT, SIM_BOARD_ADDR_BRIDGE) &
                           (SIMCARD_PAGE_SIZE - 1));
    compile_register_faults();
    compiled.bank_mask_reads = simcard.cfg.bank_mask & (uint8_t)~masked_banks();
}

// Exact: the table holds through_lines of every byte for the faults on now.
static uint8_t through_data_lines(uint8_t v) { return compiled.data[v]; }

// Where the decoded page starts inside every bank.
static uint32_t page_start() { return (uint32_t)(simcard.decoded_page & 31) * SIMCARD_PAGE_SIZE; }

// Whether a chip fault can change a cycle of the chip's page that starts
// at `start` inside the bank. A fault of one or two cells changes only the
// cycles of its cells (and a cell of another page only through them), and
// it keeps no state that the chip's other cycles move; a fault of the whole
// chip, and one that counts or remembers its every cycle (retention, the
// output latch of a cell that cannot be reached), touches every page.
static bool fault_touches_page(const SimFault& f, uint32_t start) {
    auto in_page = [start](uint32_t addr) { return addr - start < SIMCARD_PAGE_SIZE; };
    switch (f.kind) {
        case SIM_FAULT_NONE:
            return false;
        case SIM_FAULT_FLOAT:
        case SIM_FAULT_DEAD:
        case SIM_FAULT_STUCK_HIGH:
        case SIM_FAULT_STUCK_LOW:
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
        case SIM_FAULT_RETENTION:
        case SIM_FAULT_STUCK_OPEN:
        case SIM_FAULT_KINDS:
            return true;
        case SIM_FAULT_FLIP:
        case SIM_FAULT_CELL_HIGH:
        case SIM_FAULT_CELL_LOW:
        case SIM_FAULT_NO_RISE:
        case SIM_FAULT_NO_FALL:
        case SIM_FAULT_LEAK:
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
            return in_page(f.addr);
        case SIM_FAULT_COUPLE:
        case SIM_FAULT_CF_INVERT:
        case SIM_FAULT_CF_IDEMPOTENT:
        case SIM_FAULT_CF_STATE:
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
        case SIM_FAULT_CF_DISTURB:
            return in_page(f.addr) || in_page(f.victim);
    }
    return true;
}

// Whether the chip of `bank` has a fault on that can change a cycle of the
// selected page. Exact: bank_fault at the last page write, and the page
// decoded there.
static bool faulty_for_page(int bank) {
    const SimFault* f = compiled.bank[bank];
    return f && fault_touches_page(*f, page_start());
}

// The storage of the selected page when every frame cycle is a plain read
// or write of it, whatever hook watches the cycles.
static uint8_t* fault_free_page() {
    uint8_t ce = simcard.enabled;
    if (ce == 0 || (ce & (ce - 1)) != 0 || simcard.data_faulty || simcard.offset_faulty)
        return nullptr;
    int bank = __builtin_ctz(ce);
    if (faulty_for_page(bank)) return nullptr;
    return &simcard.mem[bank][page_start()];
}

uint8_t* simcard_plain_storage() {
    if (simcard.on_frame_cycle || simcard.on_frame_access) return nullptr;
    return fault_free_page();
}

// A fault-free page whose cycles are watched: runs on it are shown to the
// hook whole.
static uint8_t* watched_storage() {
    if (simcard.on_frame_cycle || !simcard.on_frame_access || !simcard.on_frame_run) return nullptr;
    return fault_free_page();
}

// Exact: the run was made on watched_storage(), where each cycle is a plain
// read or write of the page, so the hook sees what frame_read and frame_write
// would have shown it.
static void frame_run_seen(void*, bool write, uint32_t addr, uint32_t count, const uint8_t* bytes) {
    simcard.on_frame_run(write, (uint16_t)(addr & (SIMCARD_PAGE_SIZE - 1)), count, bytes);
}

// Where the enabled chips keep the selected page, for cycles that no fault
// of theirs can change.
static void compile_chip_pages() {
    compiled.fault_free_chips = 0;
    for (uint8_t ce = simcard.enabled; ce && compiled.fault_free_chips >= 0;
         ce &= (uint8_t)(ce - 1)) {
        int bank = __builtin_ctz(ce);
        if (faulty_for_page(bank))
            compiled.fault_free_chips = -1;
        else
            compiled.chip_pages[compiled.fault_free_chips++] = &simcard.mem[bank][page_start()];
    }
}

static void select_page(uint8_t page) {
    compile_faults();
    simcard.page = page;
    simcard.decoded_page = (uint8_t)through_lines(page, SIM_BOARD_PAGE_BIT, SIM_BOARD_PAGE_BRIDGE);
    simcard.enabled = chip_enables(simcard.decoded_page);
    simcard.data_faulty = lines_faulty(SIM_BOARD_DATA_BIT, SIM_BOARD_DATA_BRIDGE);
    simcard.offset_faulty = lines_faulty(SIM_BOARD_ADDR_BIT, SIM_BOARD_ADDR_BRIDGE);
    compile_chip_pages();
    if (!simcard.cfg.frame_seg) return;
    uint32_t frame = (uint32_t)simcard.cfg.frame_seg << 4;
    uint8_t* plain = simcard_plain_storage();
    simbus_set_direct(frame, plain, plain);
    uint8_t* watched = watched_storage();
    simbus_set_watched(frame, watched, watched ? frame_run_seen : nullptr);
}

// The bits of the switch registers that no switch drives.
enum : uint8_t { DIP_LOW_UNDRIVEN = 0xF0, DIP_HIGH_UNDRIVEN = 0xFC };

// Undriven bits read whatever the bus last held: a pseudo-random byte.
static uint8_t undriven_byte() {
    simcard.junk = simcard.junk * 1103515245u + 12345u;
    return (uint8_t)(simcard.junk >> 16);
}

static uint8_t register_value(int reg) {
    switch (reg) {
        case SIMCARD_REG_DIP_LOW:
            return (uint8_t)((undriven_byte() & DIP_LOW_UNDRIVEN) |
                             (simcard.cfg.dip_low & ~DIP_LOW_UNDRIVEN));
        case SIMCARD_REG_DIP_HIGH:
            return (uint8_t)((undriven_byte() & DIP_HIGH_UNDRIVEN) |
                             (simcard.cfg.dip_high & ~DIP_HIGH_UNDRIVEN));
        case SIMCARD_REG_BUILD_ID:
            return simcard.cfg.build_id;
        case SIMCARD_REG_RESERVED:
            return 0x00;
        case SIMCARD_REG_BANK_MASK:  // exact: worked out at the last page-register write
            return compiled.bank_mask_reads;
        case SIMCARD_REG_SIG_0:
            return SIMCARD_SIG_0;
        case SIMCARD_REG_SIG_1:
            return SIMCARD_SIG_1;
        case SIMCARD_REG_HW_VERSION:
            return simcard.cfg.hw_version;
    }
    return 0xFF;
}

// A register's stuck output bits act on whatever it drives. The card claims
// its eight ports only, so `reg` is one of its registers.
static uint8_t card_port_read(void*, uint16_t port) {
    int reg = (uint16_t)(port - simcard.cfg.base);
    uint8_t v = register_value(reg);
    // Exact: the same stuck bits in the same order, worked out at the last
    // page-register write.
    return (uint8_t)((v & compiled.reg_and[reg]) | compiled.reg_or[reg]);
}

static void card_port_write(void*, uint16_t port, uint8_t value) {
    if (port - simcard.cfg.base != SIMCARD_REG_PAGE) return;  // the only writable register
    simcard.page_writes++;
    select_page(value);
    if (simcard.on_page_write) simcard.on_page_write(simcard.page_writes);
}

// A retention fault's byte holds for `accesses` cycles of its bank after it
// was written; the cycle after those finds it inverted.
static void retention_cycle(int bank, const SimFault& f) {
    SimRetention& r = simcard.retention[bank];
    if (!r.armed) return;
    if (r.left) {
        r.left--;
        return;
    }
    simcard.mem[bank][f.addr] ^= 0xFF;
    r.armed = false;
}

// The cell a chip with a faulty address line reaches for address `a`; a
// line beyond the chip's A18 cannot take a cycle outside it.
static uint32_t chip_cell(const SimFault& f, uint32_t a) {
    switch (f.kind) {
        case SIM_FAULT_ADDR:
            return stuck_bit(a, f.line, false) & (SIMCARD_BANK_SIZE - 1);
        case SIM_FAULT_ADDR_HIGH:
            return stuck_bit(a, f.line, true) & (SIMCARD_BANK_SIZE - 1);
        case SIM_FAULT_ADDR_AND:
            return bridged_bits(a, f.line, f.line2, false) & (SIMCARD_BANK_SIZE - 1);
        case SIM_FAULT_ADDR_OR:
            return bridged_bits(a, f.line, f.line2, true) & (SIMCARD_BANK_SIZE - 1);
        default:
            return a;
    }
}

// A leaking bit that has held the other value for the fault's time (in ms
// of the machine's time) since it was written has turned by now.
static void leak_settle(int bank, const SimFault& f) {
    uint8_t* cell = &simcard.mem[bank][f.addr];
    uint8_t forced = f.forced ? f.mask : 0;
    if ((*cell & f.mask) == forced) return;
    if (simclock_now_ns() - simcard.chip_memory[bank].leak_written_ns <
        (uint64_t)f.accesses * 1000000u)
        return;
    *cell = (uint8_t)((*cell & ~f.mask) | forced);
}

// The faults that an operation on a bit which is no transition sets off:
// the bit they disturb (the faulty bit, or a coupling's victim bit), and
// whether the fault acts on the operation that finds the bank as `mem`
// holds it (a coupled one only while its aggressor bit holds `state`).
struct DisturbedBit {
    uint32_t addr;
    uint8_t mask;
};

static bool coupled_op_fault(const SimFault& f) {
    switch (f.kind) {
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
            return true;
        default:
            return false;
    }
}

static DisturbedBit disturbed_bit(const SimFault& f) {
    return coupled_op_fault(f) ? DisturbedBit{f.victim, f.victim_mask}
                               : DisturbedBit{f.addr, f.mask};
}

static bool bit_set(uint8_t value, uint8_t mask) { return (value & mask) != 0; }

static bool op_fault_armed(const uint8_t* mem, const SimFault& f) {
    return !coupled_op_fault(f) || bit_set(mem[f.addr], f.mask) == f.state;
}

// A disturb coupling turns its victim bit when that holds `held`.
static void disturb_victim(uint8_t* mem, const SimFault& f) {
    if (bit_set(mem[f.victim], f.victim_mask) == f.held) mem[f.victim] ^= f.victim_mask;
}

// A read of byte `a` under a read fault of one bit or its coupled form, or
// a disturb coupling set off by a read: what the bus gets, with the cell's
// bits turned where the fault says so.
static uint8_t read_op_fault(uint8_t* mem, const SimFault& f, uint32_t a) {
    uint8_t value = mem[a];
    if (f.kind == SIM_FAULT_CF_DISTURB) {
        if (f.by_read && a == f.addr && bit_set(value, f.mask) == f.state) disturb_victim(mem, f);
        return value;
    }
    DisturbedBit d = disturbed_bit(f);
    if (a != d.addr || bit_set(value, d.mask) != f.held || !op_fault_armed(mem, f)) return value;
    switch (f.kind) {
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
            mem[a] ^= d.mask;
            return mem[a];
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_CF_DECEPTIVE_READ:
            mem[a] ^= d.mask;
            return value;
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
            return value ^ d.mask;
        default:  // faults of writes
            return value;
    }
}

// A write of `value` at `a` under a write-disturb fault of one bit or its
// coupled form, a coupled transition fault, or a disturb coupling set off
// by a write. The aggressor's state is the one the write finds.
static void write_op_fault(uint8_t* mem, const SimFault& f, uint32_t a, uint8_t value) {
    uint8_t old = mem[a];
    bool armed = op_fault_armed(mem, f);
    mem[a] = value;
    DisturbedBit d = disturbed_bit(f);
    switch (f.kind) {
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_CF_WRITE_DISTURB:
            if (a == d.addr && armed && bit_set(old, d.mask) == f.held &&
                bit_set(value, d.mask) == f.held)
                mem[a] ^= d.mask;
            return;
        case SIM_FAULT_CF_TRANSITION:
            // The blocked transition leaves the victim bit as it was.
            if (a == d.addr && armed && bit_set(old, d.mask) != bit_set(value, d.mask) &&
                bit_set(value, d.mask) == f.rising)
                mem[a] ^= d.mask;
            return;
        case SIM_FAULT_CF_DISTURB:
            if (!f.by_read && a == f.addr && bit_set(old, f.mask) == f.state &&
                bit_set(value, f.mask) == f.state)
                disturb_victim(mem, f);
            return;
        default:  // faults of reads
            return;
    }
}

// What a read of byte `a` gives with the chip's fault, before the chip
// remembers it as its last read.
static uint8_t faulty_read(int bank, const SimFault* f, uint32_t a);

// What one chip drives for byte `a` of its bank.
static uint8_t chip_read(int bank, uint32_t a) {
    const SimFault* f = compiled.bank[bank];  // exact: bank_fault at the last page write
    if (!f) return simcard.mem[bank][a];
    uint8_t value = faulty_read(bank, f, a);
    simcard.chip_memory[bank].last_read = value;
    return value;
}

static uint8_t faulty_read(int bank, const SimFault* f, uint32_t a) {
    const uint8_t* mem = simcard.mem[bank];
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
            return 0xFF;
        case SIM_FAULT_DEAD:
            return 0x00;
        case SIM_FAULT_STUCK_HIGH:
            return mem[a] | f->mask;
        case SIM_FAULT_STUCK_LOW:
            return mem[a] & (uint8_t)~f->mask;
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            return mem[chip_cell(*f, a)];
        case SIM_FAULT_FLIP:
            return a == f->addr ? mem[a] ^ f->mask : mem[a];
        case SIM_FAULT_CELL_HIGH:
            return a == f->addr ? mem[a] | f->mask : mem[a];
        case SIM_FAULT_CELL_LOW:
            return a == f->addr ? mem[a] & (uint8_t)~f->mask : mem[a];
        case SIM_FAULT_RETENTION:
            retention_cycle(bank, *f);
            return mem[a];
        case SIM_FAULT_STUCK_OPEN:
            return a == f->addr ? simcard.chip_memory[bank].last_read : mem[a];
        case SIM_FAULT_LEAK:
            if (a == f->addr) leak_settle(bank, *f);
            return mem[a];
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
        case SIM_FAULT_CF_DISTURB:
            return read_op_fault(simcard.mem[bank], *f, a);
        default:
            return mem[a];
    }
}

// A coupling after a write of `value` over `old` at `a`: the aggressor bit's
// transition acts on the victim bit, and a state coupling holds the victim
// whenever the aggressor bit has its state (also after a write of the
// victim, and of one byte that is both).
static void couple_after_write(uint8_t* mem, const SimFault& f, uint32_t a, uint8_t old,
                               uint8_t value) {
    uint8_t& victim = mem[f.victim];
    if (f.kind == SIM_FAULT_CF_STATE) {
        if ((a == f.addr || a == f.victim) && ((mem[f.addr] & f.mask) != 0) == f.state)
            victim = (uint8_t)(f.forced ? victim | f.victim_mask : victim & ~f.victim_mask);
        return;
    }
    if (a != f.addr) return;
    bool was = (old & f.mask) != 0, now = (value & f.mask) != 0;
    if (was == now || now != f.rising) return;
    if (f.kind == SIM_FAULT_CF_INVERT)
        victim ^= f.victim_mask;
    else
        victim = (uint8_t)(f.forced ? victim | f.victim_mask : victim & ~f.victim_mask);
}

static void chip_write(int bank, uint32_t a, uint8_t value) {
    uint8_t* mem = simcard.mem[bank];
    const SimFault* f = compiled.bank[bank];  // exact: bank_fault at the last page write
    if (!f) {
        mem[a] = value;
        return;
    }
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
        case SIM_FAULT_DEAD:
            return;
        case SIM_FAULT_ADDR:
        case SIM_FAULT_ADDR_HIGH:
        case SIM_FAULT_ADDR_AND:
        case SIM_FAULT_ADDR_OR:
            mem[chip_cell(*f, a)] = value;
            return;
        case SIM_FAULT_NO_RISE:
            mem[a] = a == f->addr ? value & (uint8_t) ~(f->mask & ~mem[a]) : value;
            return;
        case SIM_FAULT_NO_FALL:
            mem[a] = a == f->addr ? value | (f->mask & mem[a]) : value;
            return;
        case SIM_FAULT_COUPLE:
            mem[a] = value;
            if (a == f->addr) mem[f->victim] ^= f->mask;
            return;
        case SIM_FAULT_RETENTION:
            retention_cycle(bank, *f);
            mem[a] = value;
            if (a == f->addr) simcard.retention[bank] = SimRetention{true, f->accesses};
            return;
        case SIM_FAULT_CF_INVERT:
        case SIM_FAULT_CF_IDEMPOTENT:
        case SIM_FAULT_CF_STATE: {
            uint8_t old = mem[a];
            mem[a] = value;
            couple_after_write(mem, *f, a, old, value);
            return;
        }
        case SIM_FAULT_STUCK_OPEN:
            if (a != f->addr) mem[a] = value;
            return;
        case SIM_FAULT_LEAK:
            mem[a] = value;
            if (a == f->addr) simcard.chip_memory[bank].leak_written_ns = simclock_now_ns();
            return;
        case SIM_FAULT_WRITE_DISTURB:
        case SIM_FAULT_READ_DESTRUCTIVE:
        case SIM_FAULT_DECEPTIVE_READ:
        case SIM_FAULT_INCORRECT_READ:
        case SIM_FAULT_CF_TRANSITION:
        case SIM_FAULT_CF_WRITE_DISTURB:
        case SIM_FAULT_CF_READ_DESTRUCTIVE:
        case SIM_FAULT_CF_DECEPTIVE_READ:
        case SIM_FAULT_CF_INCORRECT_READ:
        case SIM_FAULT_CF_DISTURB:
            write_op_fault(mem, *f, a, value);
            return;
        default:
            mem[a] = value;
            return;
    }
}

// The offset inside the page that a frame address reaches every chip as.
// Exact: the table holds through_lines of every offset for the faults on now
// (lines beyond A13 do not leave the page).
static uint32_t page_offset(uint32_t addr) {
    uint32_t offset = addr & (SIMCARD_PAGE_SIZE - 1);
    return simcard.offset_faulty ? compiled.offset[offset] : offset;
}

// The address inside the bank that a page offset reaches every chip as: the
// decoded page's within-bank bits above it.
static uint32_t bank_addr(uint32_t offset) { return page_start() + offset; }

// Every enabled chip drives the shared data lines; where several do, a 0
// wins (wired-AND). With none the lines float high.
static uint8_t frame_read(void*, uint32_t addr) {
    if (simcard.on_frame_cycle) simcard.on_frame_cycle();
    uint32_t offset = page_offset(addr);
    uint8_t value = 0xFF;
    if (compiled.fault_free_chips >= 0)  // exact: what chip_read gives where no fault is on
        for (int i = 0; i < compiled.fault_free_chips; i++) value &= compiled.chip_pages[i][offset];
    else
        for (uint8_t ce = simcard.enabled; ce; ce &= (uint8_t)(ce - 1))
            value &= chip_read(__builtin_ctz(ce), bank_addr(offset));
    if (simcard.data_faulty) value = through_data_lines(value);
    if (simcard.on_frame_access)
        simcard.on_frame_access(false, (uint16_t)(addr & (SIMCARD_PAGE_SIZE - 1)), value);
    return value;
}

// Every enabled chip takes the byte the data lines carry.
static void frame_write(void*, uint32_t addr, uint8_t value) {
    if (simcard.on_frame_cycle) simcard.on_frame_cycle();
    if (simcard.on_frame_access)
        simcard.on_frame_access(true, (uint16_t)(addr & (SIMCARD_PAGE_SIZE - 1)), value);
    uint32_t offset = page_offset(addr);
    if (simcard.data_faulty) value = through_data_lines(value);
    if (compiled.fault_free_chips >= 0) {  // exact: what chip_write does where no fault is on
        for (int i = 0; i < compiled.fault_free_chips; i++) compiled.chip_pages[i][offset] = value;
        return;
    }
    for (uint8_t ce = simcard.enabled; ce; ce &= (uint8_t)(ce - 1))
        chip_write(__builtin_ctz(ce), bank_addr(offset), value);
}

// Clears the banks' storage. Its whole pages are handed back to the kernel,
// which maps them as zero pages again on their next touch: a run that
// tests one bank does not fault in and clear all eight.
static void clear_storage() {
    uintptr_t start = (uintptr_t)simcard.mem, end = start + sizeof simcard.mem;
    uintptr_t page = (uintptr_t)sysconf(_SC_PAGESIZE);
    uintptr_t first = (start + page - 1) & ~(page - 1), last = end & ~(page - 1);
    if (last <= first || madvise((void*)first, last - first, MADV_DONTNEED) != 0) {
        std::memset(simcard.mem, 0, sizeof simcard.mem);
        return;
    }
    std::memset(simcard.mem, 0, first - start);
    std::memset((void*)last, 0, end - last);
}

void simcard_attach(const SimCardConfig& cfg) {
    simcard.cfg = cfg;
    simcard.page = simcard.decoded_page = simcard.enabled = 0;
    simcard.data_faulty = simcard.offset_faulty = false;
    simcard.page_writes = 0;
    simcard.junk = 0x1234567u;
    simcard.on_page_write = nullptr;
    simcard.on_frame_cycle = nullptr;
    simcard.on_frame_access = nullptr;
    simcard.on_frame_run = nullptr;
    std::memset(simcard.retention, 0, sizeof simcard.retention);
    std::memset(simcard.chip_memory, 0, sizeof simcard.chip_memory);
    clear_storage();
    if (!cfg.present) return;
    simbus_claim_ports(cfg.base, (uint16_t)(cfg.base + SIMCARD_REGS - 1), card_port_read,
                       card_port_write, nullptr);
    if (cfg.frame_seg) {
        uint32_t frame = (uint32_t)cfg.frame_seg << 4;
        simbus_claim_mem(frame, frame + SIMCARD_PAGE_SIZE - 1, frame_read, frame_write, nullptr);
    }
    select_page(0);
}

void simcard_set_frame_cycle_hook(void (*hook)()) {
    simcard.on_frame_cycle = hook;
    if (simcard.cfg.present) select_page(simcard.page);
}

void simcard_set_frame_access_hook(void (*hook)(bool write, uint16_t offset, uint8_t value),
                                   void (*run_hook)(bool write, uint16_t offset, uint32_t count,
                                                    const uint8_t* bytes)) {
    simcard.on_frame_access = hook;
    simcard.on_frame_run = hook ? run_hook : nullptr;
    if (simcard.cfg.present) select_page(simcard.page);
}

uint8_t simcard_peek_bank(int bank, uint32_t addr) {
    return simcard.mem[bank & 7][addr & (SIMCARD_BANK_SIZE - 1)];
}
