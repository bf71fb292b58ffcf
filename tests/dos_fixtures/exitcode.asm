; Ends at once with the exit code given as the first word of the command
; tail (a decimal number, 0-255), as BANKTEST.EXE's start-up refusals do.
        org 100h
        mov si, 82h
        xor bl, bl
digit:  mov al, [si]
        sub al, '0'
        cmp al, 9
        ja done                 ; the CR, a blank or the end of the tail
        mov cl, al
        mov al, 10
        mul bl
        add al, cl
        mov bl, al
        inc si
        jmp digit
done:   mov al, bl
        mov ah, 4Ch
        int 21h
