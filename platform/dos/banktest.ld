/* BANKTEST.COM: one 64 KB segment, loaded by DOS at offset 100h behind the
 * PSP. Code, data, .bss and the stack below FFFEh must all fit in it; the
 * image is linked as ELF (for the disassembly) and then cut to a flat file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room for the deepest call chain (about 1.5 KB, see
 * tools/dos_stack_depth.py and the test dos.stack_fits, which holds it to
 * this size with 1 KB more), for the BIOS, DOS and interrupt handlers that
 * run on the program's stack (that 1 KB), and a margin of about half a KB.
 * The build may override it with --defsym. */
STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0xC00;

SECTIONS
{
    . = 0x100;
    .text : {
        KEEP(*(.text.entry))
        /* The XOR rows must start at a multiple of 256: right after the
         * short entry code their padding stays the same whatever the
         * rest of the image grows by. */
        . = ALIGN(256);
        KEEP(*(.rodata.plat_xor_rows))
        *(.text .text.*)
    }
    .rodata : {
        *(.rodata.entry)
        *(.rodata .rodata.*)
    }
    .data : {
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        *(.data .data.*)
    }
    __image_end = .;
    .bss (NOLOAD) : {
        __bss_start = .;
        *(.bss .bss.* COMMON)
        __bss_end = .;
    }
    __stack_floor = __bss_end + STACK_SIZE;
    __psp_command_tail = 0x80;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(__stack_floor <= 0xFFFE,
       "BANKTEST.COM: code, data, .bss and stack do not fit in the 65,280 bytes of a .COM")
