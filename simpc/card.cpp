// The card's register block at its base and the page frame behind the page
// register, with the injected bank faults applied on the data bus.
#include "simpc/card.h"

#include <cstring>

#include "simpc/bus.h"

SimCard simcard;

const SimCardConfig SIMCARD_DEFAULTS = {
    true, 0x268, 0x11, 0x08, 0x0F, 0xD000, 0x01, 0x02, {},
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

static bool bank_installed(int bank) { return (simcard.cfg.bank_mask >> bank) & 1; }

// Healthy installed pages are plain storage; every other page is served by
// the handlers so that the fault sees each cycle.
static void select_page(uint8_t page) {
    simcard.page = page;
    int bank = page >> 5;
    const SimFault* f = &simcard.cfg.faults[bank];
    simcard.cur_fault = f->kind == SIM_FAULT_NONE ? nullptr : f;
    simcard.cur_page = bank_installed(bank)
                           ? &simcard.mem[bank][(uint32_t)(page & 31) * SIMCARD_PAGE_SIZE]
                           : nullptr;
    if (!simcard.cfg.frame_seg) return;
    uint32_t frame = (uint32_t)simcard.cfg.frame_seg << 4;
    bool plain = simcard.cur_page && !simcard.cur_fault && !simcard.on_frame_cycle;
    uint8_t* direct = plain ? simcard.cur_page : nullptr;
    simbus_set_direct(frame, direct, direct);
}

static uint8_t card_port_read(void*, uint16_t port) {
    switch (port - simcard.cfg.base) {
        case 0:  // DIP switches 1-4; the upper nibble is not driven
            simcard.junk = simcard.junk * 1103515245u + 12345u;
            return (uint8_t)(((simcard.junk >> 16) & 0xF0) | (simcard.cfg.dip_low & 0x0F));
        case 1:  // DIP switches 5-6; bits 2-7 are not driven
            simcard.junk = simcard.junk * 1103515245u + 12345u;
            return (uint8_t)(((simcard.junk >> 16) & 0xFC) | (simcard.cfg.dip_high & 0x03));
        case 2:
            return simcard.cfg.build_id;
        case 3:
            return 0x00;
        case 4:
            return simcard.cfg.bank_mask;
        case 5:
            return 0x4B;
        case 6:
            return 0x58;
        case 7:
            return simcard.cfg.hw_version;
    }
    return 0xFF;
}

static void card_port_write(void*, uint16_t port, uint8_t value) {
    if (port - simcard.cfg.base != 0) return;  // only the page register is writable
    simcard.page_writes++;
    select_page(value);
    if (simcard.on_page_write) simcard.on_page_write(simcard.page_writes);
}

static uint32_t bank_addr(uint32_t addr) {
    return (uint32_t)(simcard.page & 31) * SIMCARD_PAGE_SIZE + (addr & (SIMCARD_PAGE_SIZE - 1));
}

static uint8_t frame_read(void*, uint32_t addr) {
    if (simcard.on_frame_cycle) simcard.on_frame_cycle();
    if (!simcard.cur_page) return 0xFF;  // an empty socket floats high
    uint32_t off = addr & (SIMCARD_PAGE_SIZE - 1);
    const SimFault* f = simcard.cur_fault;
    if (!f) return simcard.cur_page[off];
    uint8_t* bank = simcard.mem[simcard.page >> 5];
    uint32_t a = bank_addr(addr);
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
            return 0xFF;
        case SIM_FAULT_DEAD:
            return 0x00;
        case SIM_FAULT_STUCK_HIGH:
            return bank[a] | f->mask;
        case SIM_FAULT_STUCK_LOW:
            return bank[a] & (uint8_t)~f->mask;
        case SIM_FAULT_ADDR:
            return bank[a & ~(1u << f->line)];
        case SIM_FAULT_FLIP:
            return a == f->addr ? bank[a] ^ f->mask : bank[a];
        case SIM_FAULT_NONE:
            break;
    }
    return bank[a];
}

static void frame_write(void*, uint32_t addr, uint8_t value) {
    if (simcard.on_frame_cycle) simcard.on_frame_cycle();
    if (!simcard.cur_page) return;
    uint32_t off = addr & (SIMCARD_PAGE_SIZE - 1);
    const SimFault* f = simcard.cur_fault;
    if (!f) {
        simcard.cur_page[off] = value;
        return;
    }
    uint8_t* bank = simcard.mem[simcard.page >> 5];
    uint32_t a = bank_addr(addr);
    switch (f->kind) {
        case SIM_FAULT_FLOAT:
        case SIM_FAULT_DEAD:
            return;
        case SIM_FAULT_ADDR:
            bank[a & ~(1u << f->line)] = value;
            return;
        default:
            bank[a] = value;
            return;
    }
}

void simcard_attach(const SimCardConfig& cfg) {
    simcard.cfg = cfg;
    simcard.page = 0;
    simcard.page_writes = 0;
    simcard.junk = 0x1234567u;
    simcard.on_page_write = nullptr;
    simcard.on_frame_cycle = nullptr;
    std::memset(simcard.mem, 0, sizeof simcard.mem);
    if (!cfg.present) return;
    simbus_claim_ports(cfg.base, (uint16_t)(cfg.base + 7), card_port_read, card_port_write,
                       nullptr);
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

uint8_t simcard_peek_bank(int bank, uint32_t addr) {
    return simcard.mem[bank & 7][addr & (SIMCARD_BANK_SIZE - 1)];
}
