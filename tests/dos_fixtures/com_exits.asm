; The two ends of a .COM that DOS takes for exit code 0, chosen by the first
; letter of the command tail: r returns to the zero word DOS pushed, and so
; to the int 20h at PSP:0000h; i runs int 20h itself. Any other letter exits
; with 4Ch and code 9, so that a run that ignored the letter shows.
        org 100h
        mov al, [82h]
        cmp al, 'r'
        je by_ret
        cmp al, 'i'
        je by_int
        mov ax, 4C09h
        int 21h
by_ret: ret
by_int: int 20h
        mov ax, 4C08h           ; never reached
        int 21h
