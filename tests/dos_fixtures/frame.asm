; The page frame at D000h through the card: selects page 33 (bank 1, page 1),
; stores a byte, a word and a dword, reads them back as one dword and one
; byte, and writes what it read to standard output. Exit code 0.
        org 100h
        mov dx, 268h
        mov al, 33
        out dx, al
        mov ax, 0D000h
        mov es, ax
        mov byte [es:0], 11h
        mov word [es:1], 3322h
        mov dword [es:3], 77665544h
        mov eax, [es:0]
        mov [result], eax
        mov al, [es:6]
        mov [result + 4], al
        mov ah, 40h
        mov bx, 1
        mov cx, 5
        mov dx, result
        int 21h
        mov ax, 4C00h
        int 21h
result: times 5 db 0
