; Page steps made by string instructions, for the instruction counts: page
; 1 written by rep stosb, then read back by repe scasb, then page 2
; selected, which ends the read-back step. Exit code 0 when every byte read
; back as written.
        org 100h
        mov ax, 0D000h
        mov es, ax
        mov dx, 268h
        mov al, 1
        out dx, al
        cld
        xor di, di
        mov cx, 4000h
        mov al, 55h
        rep stosb
        mov dx, 268h
        mov al, 1
        out dx, al
        xor di, di
        mov cx, 4000h
        mov al, 55h
        repe scasb
        mov bl, cl              ; 0 when the scan ran to the end
        mov dx, 268h
        mov al, 2
        out dx, al
        mov al, bl
        mov ah, 4Ch
        int 21h
