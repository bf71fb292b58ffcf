/* Start-up code of BANKTEST.COM. DOS enters at 100h with CS=DS=ES=SS=PSP.
 * Everything up to cpu_ok runs on any 8086, so that an older machine gets
 * a message instead of a crash:
 *   DOS 1.x        "BANKTEST needs DOS 2.0 or later."   (int 20h: no exit code)
 *   8086 to 286    "BANKTEST needs a 386 or later CPU." exit code 5
 *   under 64 KB    "Not enough memory for BANKTEST."    exit code 6
 * Then, as the compiled code expects: ESP with a zero upper half, .bss
 * cleared (DOS does not zero memory past the file), the constructors run,
 * and dos_start, which never returns. */

#define EXIT_OLD_CPU 5
#define EXIT_NO_MEMORY 6
#define FLAGS_HIGH_NIBBLE 0xF000

    .code16
    .section .text.entry, "ax"
    .globl _start
_start:
    cld
    movb $0x30, %ah             /* DOS version: AL = major, 0 on DOS 1 */
    int $0x21
    cmpb $2, %al
    jae dos_ok
    movw $msg_old_dos, %dx
    movb $0x09, %ah
    int $0x21
    int $0x20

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

    /* DOS sets SP below FFFEh when it has less than 64 KB to give. */
    cmpw $__stack_floor, %sp
    jb no_memory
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
    /* DOS leaves SP at FFFEh: a dword push there straddles two dwords,
     * which a 386 takes two bus cycles for (and an emulator splits into
     * byte accesses). Aligned to 16, every dword on the stack is one. */
    andw $0xFFF0, %sp
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb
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

    .section .note.GNU-stack, "", @progbits
