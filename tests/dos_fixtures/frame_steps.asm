; Page steps that read and write the frame in turn, for the mapping the
; bench chooses per step: pages 1 to 5 read (R) or written (W) as the table
; says, 16 bytes each. Each written byte is its offset plus 10h times the
; page. Exit code 0.
        org 100h
        mov ax, 0D000h
        mov es, ax
        mov bx, 1
step:   mov dx, 268h
        mov al, bl
        out dx, al
        xor di, di
        cmp byte [kinds + bx - 1], 'W'
        je write
read:   mov al, [es:di]
        inc di
        cmp di, 16
        jne read
        jmp next
write:  mov al, bl
        shl al, 4
        add ax, di
        mov [es:di], al
        inc di
        cmp di, 16
        jne write
next:   inc bx
        cmp bx, 6
        jne step
        mov ax, 4C00h
        int 21h
kinds:  db 'RWRRW'
