/* 24 KB of code that nothing calls but the linker keeps: with BANKTEST's
 * objects it passes the code segment's 64 KB (the test
 * dos.link_refuses_oversized_code). */
    .section .text.entry, "ax"
    .skip 0x6000
    .section .note.GNU-stack, "", @progbits
