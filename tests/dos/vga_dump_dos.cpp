// VGADUMP.EXE: runs the VGA comparison's drawing stages on a DOS machine
// and writes the record to VGADUMP.BIN in the current directory.
#include "app/app.h"
#include "gfx/vga.h"
#include "platform/libc.h"
#include "tests/dos/vga_stages.h"

static uint16_t dump_handle;
static int dump_failed;

// int 21h AH=3Ch: creates (or truncates) the file; 0 on failure.
static int dos_create(const char* name) {
    uint32_t ax = 0x3C00, flags;
    asm volatile("int $0x21\n\tsbb %1, %1"
                 : "+a"(ax), "=r"(flags)
                 : "c"(0u), "d"((uint32_t)(uintptr_t)name)
                 : "memory", "cc");
    if (flags) return 0;
    dump_handle = (uint16_t)ax;
    return 1;
}

// int 21h AH=40h to the dump file; a short or failed write is remembered.
static void dos_file_write(const uint8_t* data, uint16_t length) {
    uint32_t ax = 0x4000, flags;
    asm volatile("int $0x21\n\tsbb %1, %1"
                 : "+a"(ax), "=r"(flags)
                 : "b"((uint32_t)dump_handle), "c"((uint32_t)length), "d"((uint32_t)(uintptr_t)data)
                 : "memory", "cc");
    if (flags || (uint16_t)ax != length) dump_failed = 1;
}

static void dos_close(void) {
    uint32_t ax = 0x3E00;
    asm volatile("int $0x21" : "+a"(ax) : "b"((uint32_t)dump_handle) : "memory", "cc");
}

int app_main(int, char**) {
    if (!dos_create("VGADUMP.BIN")) {
        printf("VGADUMP: cannot create VGADUMP.BIN.\n");
        return 1;
    }
    vga_stages_run(dos_file_write);
    dos_close();
    gfx_set_mode(GFX_MODE_TEXT);
    if (dump_failed) {
        printf("VGADUMP: writing VGADUMP.BIN failed.\n");
        return 1;
    }
    printf("VGADUMP: %d stages written.\n", VGA_STAGE_COUNT);
    return 0;
}
