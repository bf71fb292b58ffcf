// The KX77 MEMORIX card: its register block, page register, eight banks of
// 512 KB, the page frame, and the faults a bank or the board can be given.
#ifndef SIMPC_CARD_H
#define SIMPC_CARD_H

#include <cstdint>

// Faults of one bank's chip, applied to that chip's cycles only.
enum SimFaultKind : uint8_t {
    SIM_FAULT_NONE,
    SIM_FAULT_FLOAT,       // not driven: reads 0xFF, writes lost
    SIM_FAULT_DEAD,        // reads 0x00, writes lost
    SIM_FAULT_STUCK_HIGH,  // bits of `mask` read as 1
    SIM_FAULT_STUCK_LOW,   // bits of `mask` read as 0
    SIM_FAULT_ADDR,        // address line `line` open, reads as 0
    SIM_FAULT_FLIP,        // the byte at `addr` reads with `mask` inverted
    SIM_FAULT_CELL_HIGH,   // the bit `mask` of the byte at `addr` reads as 1
    SIM_FAULT_CELL_LOW,    // the bit `mask` of the byte at `addr` reads as 0
    SIM_FAULT_NO_RISE,     // the bit `mask` at `addr` cannot go from 0 to 1
    SIM_FAULT_NO_FALL,     // the bit `mask` at `addr` cannot go from 1 to 0
    SIM_FAULT_COUPLE,      // every write to `addr` inverts the `mask` bits at `victim`
    SIM_FAULT_RETENTION,   // the byte at `addr` turns to its inverse once the bank has
                           // had `accesses` further cycles after it was written
    SIM_FAULT_ADDR_HIGH,   // address line `line` stuck high
    SIM_FAULT_ADDR_AND,    // address lines `line` and `line2` bridged: both the AND
    SIM_FAULT_ADDR_OR,     // address lines `line` and `line2` bridged: both the OR
    // Coupling of one bit (`mask`) of the byte at `addr`, the aggressor, to
    // one bit (`victim_mask`) of the byte at `victim`, which may be the same
    // byte. A transition is `rising` (0 to 1) or not (1 to 0).
    SIM_FAULT_CF_INVERT,      // the aggressor's transition inverts the victim bit
    SIM_FAULT_CF_IDEMPOTENT,  // the aggressor's transition sets the victim bit to `forced`
    SIM_FAULT_CF_STATE,       // while the aggressor bit holds `state`, the victim bit is `forced`
    SIM_FAULT_STUCK_OPEN,     // the byte at `addr` cannot be reached: a read of it gives the
                              // byte the chip gave at its previous read, a write is lost
    SIM_FAULT_LEAK,           // the bit `mask` at `addr` turns to `forced` once it has held the
                              // other value for `accesses` ms of the machine's time
    // Faults of one bit (`mask` at `addr`) that an operation on it which is
    // no transition sets off while the bit holds `held`:
    SIM_FAULT_WRITE_DISTURB,     // a write of `held` turns the bit to the other value
    SIM_FAULT_READ_DESTRUCTIVE,  // a read turns the bit and gives the value it turned to
    SIM_FAULT_DECEPTIVE_READ,    // a read turns the bit but gives the value it held
    SIM_FAULT_INCORRECT_READ,    // a read gives the other value; the bit keeps its own
    // The same faults of the victim bit (`victim_mask` at `victim`), only
    // while the aggressor bit (`mask` at `addr`) holds `state` as the
    // operation finds it, and the transition fault so coupled:
    SIM_FAULT_CF_TRANSITION,  // the victim bit cannot rise (`rising`) or fall
    SIM_FAULT_CF_WRITE_DISTURB,
    SIM_FAULT_CF_READ_DESTRUCTIVE,
    SIM_FAULT_CF_DECEPTIVE_READ,
    SIM_FAULT_CF_INCORRECT_READ,
    // An operation on the aggressor bit that is no transition, a read
    // (`by_read`) or a write of the value it holds, while it holds `state`,
    // turns the victim bit when that holds `held` (once the operation's own
    // write is done, where the two bits are one byte).
    SIM_FAULT_CF_DISTURB,
    SIM_FAULT_KINDS
};

struct SimFault {
    SimFaultKind kind;
    uint8_t mask;
    uint8_t line;
    uint32_t addr;  // inside the bank: page within bank x 16384 + offset
    uint32_t victim;
    uint32_t accesses;
    uint32_t at_pages;  // 0: from the start; else from that page-register write on
    // Defaults, so that a record that leaves these out is a fault for good
    // and of one line.
    uint32_t until_pages = 0;  // 0: for good; else off from the page-register write after it
    uint8_t line2 = 0;         // the second line of a bridge
    uint8_t victim_mask = 0;   // the victim bit of a coupling
    bool rising = false;       // the aggressor transition of an inversion or idempotent coupling
    bool state = false;        // the aggressor state of a state coupling
    bool forced = false;       // the value a coupling or a leak gives the victim bit
    bool held = false;         // the value the disturbed bit holds when an operation sets it off
    bool by_read = false;      // a disturb coupling's aggressor operation is a read
};

// Faults of the board around the chips: the page register, the chip enables
// decoded from it, the shared data and frame-offset lines and the
// identification registers.
enum SimBoardFaultKind : uint8_t {
    SIM_BOARD_NONE,
    SIM_BOARD_PAGE_BIT,     // page-register bit `a` stuck at `high`
    SIM_BOARD_PAGE_BRIDGE,  // page-register bits `a` and `b` both the AND (the OR if `high`)
    SIM_BOARD_CE_ACTIVE,    // the chip enable of bank `a` always active
    SIM_BOARD_CE_SHORT,     // the chip enables of banks `a` and `b` shorted
    SIM_BOARD_DATA_BIT,     // data line `a` stuck at `high`
    SIM_BOARD_DATA_BRIDGE,  // data lines `a` and `b` both the AND (the OR if `high`)
    SIM_BOARD_MASK_BIT,     // the bank mask register reads bank `a` as absent
    SIM_BOARD_ADDR_BIT,     // frame-offset line `a` (A0-A13, every chip's) stuck at `high`
    SIM_BOARD_ADDR_BRIDGE,  // frame-offset lines `a` and `b` both the AND (the OR if `high`)
    SIM_BOARD_REG_BIT,      // bit `b` of the register at offset `a` (SIMCARD_REG_*) reads
                            // as `high`
    SIM_BOARD_FAULT_KINDS
};

struct SimBoardFault {
    SimBoardFaultKind kind;
    uint8_t a;
    uint8_t b;
    bool high;
    uint32_t at_pages;         // 0: from the start; else from that page-register write on
    uint32_t until_pages = 0;  // 0: for good; else off from the page-register write after it
};

// The register block: eight ports from the card's base. The page register
// is the only one written; it shares its port with the switches 1-4.
enum : uint8_t {
    SIMCARD_REG_PAGE = 0,        // written: the page register
    SIMCARD_REG_DIP_LOW = 0,     // read: DIP switches 1-4 in bits 0-3
    SIMCARD_REG_DIP_HIGH = 1,    // DIP switches 5-6 in bits 0-1
    SIMCARD_REG_BUILD_ID = 2,    // the firmware's BUILD_ID
    SIMCARD_REG_RESERVED = 3,    // reads 0x00
    SIMCARD_REG_BANK_MASK = 4,   // bit n set: bank n is fitted
    SIMCARD_REG_SIG_0 = 5,       // the signature's first byte
    SIMCARD_REG_SIG_1 = 6,       // and its second
    SIMCARD_REG_HW_VERSION = 7,  // the hardware version byte
    SIMCARD_REGS = 8
};

enum : uint8_t { SIMCARD_SIG_0 = 0x4B, SIMCARD_SIG_1 = 0x58 };

enum {
    SIMCARD_BANKS = 8,
    SIMCARD_BANK_SIZE = 512 * 1024,
    SIMCARD_PAGE_SIZE = 16384,
    SIMCARD_BOARD_FAULTS = 8
};

struct SimCardConfig {
    bool present;
    uint16_t base;
    uint8_t hw_version;
    uint8_t build_id;
    uint8_t bank_mask;
    uint16_t frame_seg;  // 0xD000, 0xE000 or 0 for none
    uint8_t dip_low;     // switches 1-4
    uint8_t dip_high;    // switches 5-6
    SimFault faults[SIMCARD_BANKS];
    SimBoardFault board_faults[SIMCARD_BOARD_FAULTS];  // unused ones SIM_BOARD_NONE
};

// base 0x268, hw 1.1, firmware 0.8, banks 0-3, frame at D000h, switches to match.
extern const SimCardConfig SIMCARD_DEFAULTS;

// What a retention fault remembers of its byte.
struct SimRetention {
    bool armed;     // written and not yet lost
    uint32_t left;  // cycles of the bank it still holds for
};

// What a stuck-open cell and a leaking bit need of the chip's past: the
// byte its previous read gave, and when the leaking bit was last written.
struct SimChipMemory {
    uint8_t last_read;
    uint64_t leak_written_ns;
};

struct SimCard {
    SimCardConfig cfg;
    uint8_t page;          // as last written to the page register
    uint8_t decoded_page;  // the page the card decodes from it
    uint8_t enabled;       // bit n set: the chip of bank n is fitted and enabled
    bool data_faulty;      // a fault of the data lines is active
    bool offset_faulty;    // a fault of the frame-offset lines is active
    uint64_t page_writes;  // every write of the page register
    uint32_t junk;         // drives the undefined register bits
    // Called after every write of the page register, with the count so far.
    void (*on_page_write)(uint64_t page_writes);
    // When set, called on every page-frame cycle; the frame then has no
    // direct storage, so every cycle reaches the handlers.
    void (*on_frame_cycle)();
    // When set, called on every page-frame cycle with its offset in the
    // frame and the byte that crossed the bus (a write's before any fault
    // of the data lines, a read's as the bus delivered it); the frame then
    // has no direct storage either.
    void (*on_frame_access)(bool write, uint16_t offset, uint8_t value);
    // When set beside on_frame_access, called instead of it for a run of
    // frame cycles made on the frame's watched storage (the storage of a
    // page no fault can touch): `count` reads or writes from `offset` on,
    // ascending, and the bytes that crossed the bus, as `count` calls of
    // on_frame_access would have shown them.
    void (*on_frame_run)(bool write, uint16_t offset, uint32_t count, const uint8_t* bytes);
    SimRetention retention[SIMCARD_BANKS];
    SimChipMemory chip_memory[SIMCARD_BANKS];
    uint8_t mem[SIMCARD_BANKS][SIMCARD_BANK_SIZE];
};

extern SimCard simcard;

// The DIP switches a card would have set for this base and frame.
uint8_t simcard_dip_for_base(uint16_t base);
uint8_t simcard_dip_for_frame(uint16_t frame_seg);

// Puts the card on the bus (when cfg.present); memory starts zeroed.
void simcard_attach(const SimCardConfig& cfg);

// Sets or clears the page-frame cycle hook (see SimCard::on_frame_cycle).
void simcard_set_frame_cycle_hook(void (*hook)());
// Sets or clears the hooks that see each frame cycle's byte (see
// SimCard::on_frame_access and on_frame_run). With a run hook, a page no
// fault can touch is the frame's watched storage (simbus_watched_storage)
// while no frame-cycle hook is set.
void simcard_set_frame_access_hook(void (*hook)(bool write, uint16_t offset, uint8_t value),
                                   void (*run_hook)(bool write, uint16_t offset, uint32_t count,
                                                    const uint8_t* bytes) = nullptr);

// The storage of the selected page when every frame cycle is a plain read
// or write of it: one fitted chip enabled, no active fault on that chip or
// on the shared data or frame-offset lines, no frame hook. Null when the
// handlers must see each cycle. The card decides again at every
// page-register write, which is also when a fault given a window of page
// writes switches on or off.
uint8_t* simcard_plain_storage();

// The byte a bank holds at `addr` (inside the bank), as stored, without faults.
uint8_t simcard_peek_bank(int bank, uint32_t addr);

#endif
