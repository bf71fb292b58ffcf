; The BIOS and DOS services: sets mode 12h, asks for the 8x8 font and writes
; ES:BP as four bytes, prints a character and a $-string, polls the key
; status, reads a key without echo and writes it, writes the DOS version
; (AL major, AH minor) and exits with 7.
        org 100h
        mov ax, 0012h
        int 10h
        push es
        mov ax, 1130h
        mov bh, 3
        int 10h
        mov [result], bp
        mov [result + 2], es
        pop es
        mov ah, 40h
        mov bx, 1
        mov cx, 4
        mov dx, result
        int 21h
        mov ah, 02h
        mov dl, '<'
        int 21h
        mov ah, 09h
        mov dx, text
        int 21h
        mov ah, 0Bh
        int 21h
        mov [result], al
        mov ah, 08h
        int 21h
        mov [result + 1], al
        mov ah, 40h
        mov bx, 1
        mov cx, 2
        mov dx, result
        int 21h
        mov ah, 30h
        int 21h
        mov [result], ax
        mov ah, 40h
        mov bx, 1
        mov cx, 2
        mov dx, result
        int 21h
        mov ax, 4C07h
        int 21h
text:   db 'DOS>$'
result: times 4 db 0
