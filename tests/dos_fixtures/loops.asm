; Page steps with loops of a known length, for the instruction counts: page
; 1 written by a loop of 4 instructions a byte, then read back by one of 6,
; then page 2 selected, which ends the read-back step. Exit code 0.
        org 100h
        mov ax, 0D000h
        mov gs, ax
        mov dx, 268h
        mov al, 1
        out dx, al
        xor edx, edx
        mov al, 55h
write:  mov [gs:edx], al
        inc edx
        cmp edx, 4000h
        jne write
        mov dx, 268h
        mov al, 1
        out dx, al
        xor edx, edx
        mov bl, 55h
        xor ah, ah
read:   mov al, [gs:edx]
        xor al, bl
        or ah, al
        inc edx
        cmp edx, 4000h
        jne read
        mov dx, 268h
        mov al, 2
        out dx, al
        mov al, ah              ; 0 when every byte read back as written
        mov ah, 4Ch
        int 21h
