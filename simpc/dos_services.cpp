// int 21h: the function dispatch over the DOS console.
#include "simpc/dos_services.h"

#include <cstdio>

#include "simpc/bus.h"
#include "simpc/dos_console.h"

SimDos simdos;

enum {
    DOS_PUT_CHAR = 0x02,
    DOS_READ_KEY = 0x08,
    DOS_PUT_STRING = 0x09,
    DOS_KEY_STATUS = 0x0B,
    DOS_VERSION = 0x30,
    DOS_WRITE_HANDLE = 0x40,
    DOS_EXIT = 0x4C
};

// The version the bench's DOS reports: 5.0, with no OEM number or serial.
enum { DOS_MAJOR = 5, DOS_MINOR = 0 };

enum { HANDLE_STDOUT = 1, HANDLE_STDERR = 2, DOS_ERROR_BAD_HANDLE = 6, PUT_STRING_MAX = 65535 };

void simdos_attach(uint8_t* ram, uint32_t ram_size) {
    simdos.ram = ram;
    simdos.ram_size = ram_size;
    simdos.calls = 0;
}

// A byte of the caller's memory at seg:off; real-mode addresses wrap at 1 MB.
static uint8_t caller_byte(uint16_t seg, uint32_t off) {
    uint32_t linear = (((uint32_t)seg << 4) + (off & 0xFFFF)) & (SIM_MEM_SIZE - 1);
    return linear < simdos.ram_size ? simdos.ram[linear] : simbus_mem_read(linear);
}

static void write_handle(SimRegs& r) {
    uint16_t handle = r.bx, length = r.cx;
    if (handle != HANDLE_STDOUT && handle != HANDLE_STDERR) {
        r.ax = DOS_ERROR_BAD_HANDLE;
        r.flags |= SIMDOS_CARRY;
        return;
    }
    char chunk[256];
    size_t used = 0;
    for (uint32_t i = 0; i < length; i++) {
        chunk[used++] = (char)caller_byte(r.ds, (uint32_t)r.dx + i);
        if (used == sizeof chunk || i + 1 == length) {
            if (handle == HANDLE_STDOUT)
                simcon_write(chunk, used);
            else
                fwrite(chunk, 1, used, stderr);
            used = 0;
        }
    }
    r.ax = length;
    r.flags &= ~SIMDOS_CARRY;
}

static void put_string(SimRegs& r) {
    for (uint32_t i = 0; i < PUT_STRING_MAX; i++) {
        char c = (char)caller_byte(r.ds, (uint32_t)r.dx + i);
        if (c == '$') return;
        simcon_write(&c, 1);
    }
    throw SimError("int 21h AH=09h: no '$' within 64 KB of DS:DX");
}

void simdos_int21(SimRegs& r) {
    simdos.calls++;
    uint8_t ah = r.ax >> 8;
    switch (ah) {
        case DOS_PUT_CHAR: {
            char c = (char)(r.dx & 0xFF);
            simcon_write(&c, 1);
            r.ax = (uint16_t)((r.ax & 0xFF00) | (uint8_t)c);
            return;
        }
        case DOS_READ_KEY:
            r.ax = (uint16_t)((r.ax & 0xFF00) | simcon_read());
            return;
        case DOS_PUT_STRING:
            put_string(r);
            r.ax = (uint16_t)((r.ax & 0xFF00) | '$');
            return;
        case DOS_KEY_STATUS:
            r.ax = (uint16_t)((r.ax & 0xFF00) | (simcon_status() ? 0xFF : 0x00));
            return;
        case DOS_VERSION:
            r.ax = (uint16_t)(DOS_MINOR << 8 | DOS_MAJOR);
            r.bx = 0;
            r.cx = 0;
            return;
        case DOS_WRITE_HANDLE:
            write_handle(r);
            return;
        case DOS_EXIT:
            simcon_exit((uint8_t)(r.ax & 0xFF));
            return;
    }
    char msg[64];
    snprintf(msg, sizeof msg, "unknown DOS function int 21h AH=%02Xh", ah);
    throw SimError(msg);
}
