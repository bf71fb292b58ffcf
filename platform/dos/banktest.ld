/* A DOS program of the small model, as an MZ executable: code in a segment
 * of its own (CS, up to 64 KB), data, .bss and the stack in another
 * (DS = SS, up to 64 KB). DOS loads the image behind the PSP and sets CS:IP
 * and SS:SP from the header; the start-up code sets DS from CS, so the
 * image needs no relocation.
 *
 * In the file: the 32-byte header, the code from CS:0, then the data. The
 * data segment starts 256 bytes before the end of the code, so that its
 * first byte in the file is DS:100h, as in a .COM: no padding, the XOR rows
 * at a multiple of 256, and no object at DS:0, which is a null pointer.
 * Linked as ELF (for the disassembly; code and data addresses are offsets
 * in their own segments, so they overlap) and then cut to the flat file. */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(_start)

/* Room for the deepest call chain (about 1.5 KB, see
 * tools/dos_stack_depth.py and the test dos.stack_fits, which holds it to
 * this size with 1 KB more for the BIOS, DOS and interrupt handlers that
 * run on the program's stack), and about 1.5 KB of margin. The build may
 * override it with --defsym. */
STACK_SIZE = DEFINED(STACK_SIZE) ? STACK_SIZE : 0x1000;
HEADER_SIZE = 0x20;
DATA_ORIGIN = 0x100;

SECTIONS
{
    /* The MZ header: every field a little-endian word. */
    .header 0 : AT(0) {
        SHORT(0x5A4D)                       /* "MZ" */
        SHORT(__file_size % 512)            /* bytes in the last 512-byte page, 0: all */
        SHORT((__file_size + 511) / 512)    /* 512-byte pages of the file */
        SHORT(0)                            /* relocations: none */
        SHORT(HEADER_SIZE / 16)             /* the header's paragraphs */
        SHORT(__alloc_paragraphs)           /* memory needed past the image (.bss, stack) */
        SHORT(__alloc_paragraphs)           /* and the most wanted: no more */
        SHORT(__data_paragraph)             /* SS, from the start of the image */
        SHORT(__stack_top)                  /* SP */
        SHORT(0)                            /* checksum, unused */
        SHORT(_start)                       /* IP */
        SHORT(0)                            /* CS, from the start of the image */
        SHORT(0x1C)                         /* where the (empty) relocation table is */
        SHORT(0)                            /* overlay number */
        . = HEADER_SIZE;
    }
    .text 0 : AT(HEADER_SIZE) {
        KEEP(*(.text.entry))
        *(.text .text.*)
        . = ALIGN(16);
    }
    __code_end = .;
    __data_paragraph = __code_end / 16 - DATA_ORIGIN / 16;
    .data DATA_ORIGIN : AT(HEADER_SIZE + __code_end) {
        /* The XOR rows must start at a multiple of 256: first in the
         * segment, they need no padding. */
        KEEP(*(.rodata.plat_xor_rows))
        *(.rodata.entry)
        *(.rodata .rodata.*)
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
    /* The stack's top a multiple of 16, so that every dword pushed is one
     * bus cycle on a 386. */
    __stack_floor = ALIGN(__bss_end, 16);
    __stack_top = __stack_floor + STACK_SIZE;
    __stack_paragraphs = __stack_top / 16;
    __file_size = HEADER_SIZE + __code_end + (__image_end - DATA_ORIGIN);
    __alloc_paragraphs = (__stack_top - __image_end + 15) / 16;

    /DISCARD/ : { *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) }
}

ASSERT(!DEFINED(plat_xor_rows) || plat_xor_rows % 256 == 0, "the XOR rows do not start at a multiple of 256")
ASSERT(__code_end >= DATA_ORIGIN, "the code is shorter than the 256 bytes the data segment starts under its end")
ASSERT(__code_end <= 0x10000, "the code does not fit in its 64 KB segment")
ASSERT(__stack_top <= 0x10000, "data, .bss and stack do not fit in their 64 KB segment")
