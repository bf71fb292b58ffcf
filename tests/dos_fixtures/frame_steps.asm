; Page steps over the whole frame, for the mapping the bench chooses per
; step: each entry of the table selects a page and then reads (R) or writes
; (W) its 16,384 bytes, stores one dword at offset 1 (D), or loads a word
; at offset 1, a dword at offset 5 and one at 0FFEh, across a 4 KB page
; (U: ten bytes, none of the loads aligned). Each
; written byte is its offset plus 10h times the page; the dword is 44332211h.
; Exit code 0.
        org 100h
        mov ax, 0D000h
        mov es, ax
        mov si, steps
        cld
step:   lodsb                   ; the page, FFh after the last step
        cmp al, 0FFh
        je done
        mov bl, al
        mov dx, 268h
        out dx, al
        lodsb                   ; the kind
        xor di, di
        cmp al, 'W'
        je write
        cmp al, 'D'
        je wide
        cmp al, 'U'
        je unaligned
read:   mov al, [es:di]
        inc di
        cmp di, 4000h
        jne read
        jmp step
write:  mov al, bl
        shl al, 4
        add ax, di
        mov [es:di], al
        inc di
        cmp di, 4000h
        jne write
        jmp step
wide:   mov dword [es:1], 44332211h
        jmp step
unaligned:
        mov ax, [es:1]
        mov eax, [es:5]
        mov eax, [es:0FFEh]
        jmp step
done:   mov ax, 4C00h
        int 21h
steps:  db 1, 'W', 2, 'W', 3, 'R', 4, 'R', 5, 'W', 32, 'R', 33, 'D', 4, 'R', 6, 'U', 0FFh
