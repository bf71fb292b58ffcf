; Port cycles of every width: reads of an undecoded port, the card's
; signature as one word, the page register written with a byte and a word.
; Writes the bytes it read to standard output and exits with 0.
        org 100h
        mov di, result
        mov dx, 300h            ; nobody decodes it
        in al, dx
        stosb
        in ax, dx
        stosw
        in eax, dx
        stosd
        mov dx, 26Dh            ; the card's signature bytes 'K', 'X'
        in ax, dx
        stosw
        mov dx, 268h            ; the page register
        mov al, 5
        out dx, al
        mov ax, 0A07h           ; page 7, then a byte to base+1, which ignores it
        out dx, ax
        mov ah, 40h
        mov bx, 1
        mov cx, di
        sub cx, result
        mov dx, result
        int 21h
        mov ax, 4C00h
        int 21h
result: times 16 db 0
