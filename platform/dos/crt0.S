/* Start-up code of the DOS programs (BANKTEST.EXE and the test programs
 * built with it). DOS enters at CS:IP from the header with DS = ES = the
 * PSP and SS:SP at the top of the stack in the data segment. The data
 * segment is found from CS, since it lies a fixed number of paragraphs
 * after the code; the command tail, which DOS leaves at PSP:80h, is copied
 * into it before DS moves there.
 *
 * Everything up to cpu_ok runs on any 8086, so that an older machine gets
 * a message instead of a crash:
 *   DOS 1.x        "BANKTEST needs DOS 2.0 or later."   (int 20h: no exit code)
 *   8086 to 286    "BANKTEST needs a 386 or later CPU." exit code 5
 *   short memory   "Not enough memory for BANKTEST."    exit code 6
 * Then, as the compiled code expects: ES = DS, ESP with a zero upper half,
 * the constructors run, and dos_start, which never returns. */

#define EXIT_OLD_CPU 5
#define EXIT_NO_MEMORY 6
#define FLAGS_HIGH_NIBBLE 0xF000
#define PSP_MEMORY_TOP 0x02
#define PSP_COMMAND_TAIL 0x80
#define COMMAND_TAIL_SIZE 128

    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movw %ds, %bx               /* the PSP */
    movw %cs, %ax
    addw $__data_paragraph, %ax
    movw %ax, %es
    /* .bss cleared first (DOS does not zero memory past the file), the
     * command tail then copied into it. */
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
    movw $PSP_COMMAND_TAIL, %si
    movw $dos_command_tail, %di
    movw $COMMAND_TAIL_SIZE, %cx
    rep movsb
    movw %es, %ax
    movw %ax, %ds
    movw %bx, dos_psp_segment

    /* The checks. A test copy of the program may jump from here straight
     * to a refusal (tests/dos/patch_entry.py), so the segments are set. */
    .globl start_checks
start_checks:
    movb $0x30, %ah             /* DOS version: AL = major, 0 on DOS 1 */
    int $0x21
    cmpb $2, %al
    jae dos_ok
    movw $msg_old_dos, %dx
    movb $0x09, %ah
    int $0x21
    /* int 20h ends a program only with CS = PSP: a far return to PSP:0,
     * which holds one. */
    pushw dos_psp_segment
    xorw %ax, %ax
    pushw %ax
    lret

dos_ok:
    /* An 8086 or 80186 keeps FLAGS bits 12-15 set; a 286 in real mode
     * keeps them clear; a 386 lets them be written. */
    pushf
    popw %bx                    /* the flags as DOS left them */
    movw %bx, %ax
    andw $0x0FFF, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    andw $FLAGS_HIGH_NIBBLE, %ax
    cmpw $FLAGS_HIGH_NIBBLE, %ax
    je old_cpu
    movw %bx, %ax
    orw $FLAGS_HIGH_NIBBLE, %ax
    pushw %ax
    popf
    pushf
    popw %ax
    pushw %bx
    popf
    testw $FLAGS_HIGH_NIBBLE, %ax
    jz old_cpu

    /* DOS gives the program the memory its header asks for, or does not
     * load it; the PSP says where that memory ends, and the stack's top
     * must lie below. */
    movw dos_psp_segment, %es
    movw %es:PSP_MEMORY_TOP, %ax
    movw %ds, %dx
    addw $__stack_paragraphs, %dx
    jc no_memory
    cmpw %dx, %ax
    jb no_memory
    movw %ds, %ax
    movw %ax, %es
    jmp cpu_ok

    .globl old_cpu, no_memory
old_cpu:
    movw $msg_old_cpu, %dx
    movb $EXIT_OLD_CPU, %bl
    jmp refuse
no_memory:
    movw $msg_no_memory, %dx
    movb $EXIT_NO_MEMORY, %bl
refuse:
    movb $0x09, %ah
    int $0x21
    movb %bl, %al
    movb $0x4C, %ah
    int $0x21

    .globl cpu_ok
cpu_ok:
    /* From here on a 386 is certain. */
    movzwl %sp, %esp
    movw $__init_array_start, %si
run_constructors:
    cmpw $__init_array_end, %si
    jae constructors_done
    calll *(%si)
    addw $4, %si
    jmp run_constructors
constructors_done:
    calll dos_start

    .section .rodata.entry, "a"
msg_old_dos:
    .ascii "BANKTEST needs DOS 2.0 or later.\r\n$"
msg_old_cpu:
    .ascii "BANKTEST needs a 386 or later CPU.\r\n$"
msg_no_memory:
    .ascii "Not enough memory for BANKTEST.\r\n$"

    /* The PSP's segment, for the exit through int 20h and the memory check
     * (and platform/dos/segments.h). */
    .section .bss.dos_psp_segment, "aw", @nobits
    .balign 2
    .globl dos_psp_segment
dos_psp_segment:
    .skip 2

    .section .note.GNU-stack, "", @progbits
