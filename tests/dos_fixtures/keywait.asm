; Reads three keys in a loop, each after waiting for it with the status
; call, and echoes each key's code; exit code 0. A program that waits for
; keys again and again, as an editor would.
        org 100h
        mov cx, 3
next:   mov ah, 0Bh             ; wait until a key is there
        int 21h
        or al, al
        jz next
        mov ah, 08h
        int 21h
        mov dl, al
        mov ah, 02h
        int 21h
        loop next
        mov ax, 4C00h
        int 21h
