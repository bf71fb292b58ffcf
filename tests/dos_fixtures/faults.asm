; Ways a program can go wrong, chosen by the first letter of the command
; tail; each faulting instruction sits at a fixed offset so that the bench's
; error can be checked for its CS:IP.
;   d 0200h divide error        u 0210h invalid opcode   i 0220h int 33h
;   f 0230h unknown DOS AH=99h  v 0240h unknown int 10h AX=7700h
;   l 0250h endless loop        h 0260h HLT
;   r 0280h a read past 1 MB    w 0290h a write past 1 MB, each inside a block
;   x 02A0h a jump into the stack's page, where no code may run
        org 100h
        mov al, [82h]
        mov si, cases
next:   cmp byte [si], 0
        je none
        cmp al, [si]
        je found
        add si, 3
        jmp next
found:  jmp [si + 1]
none:   mov ax, 4C01h
        int 21h
cases:  db 'd'
        dw divide
        db 'u'
        dw invalid
        db 'i'
        dw unknown_int
        db 'f'
        dw unknown_dos
        db 'v'
        dw unknown_video
        db 'l'
        dw endless
        db 'h'
        dw halt
        db 'r'
        dw read_past
        db 'w'
        dw write_past
        db 'x'
        dw into_stack
        db 0

        times 0200h - 100h - ($ - $$) nop
divide: xor cx, cx              ; 0200h: the div below is at 0202h
        div cx
        times 0210h - 100h - ($ - $$) nop
invalid: ud2
        times 0220h - 100h - ($ - $$) nop
unknown_int: int 33h
        times 0230h - 100h - ($ - $$) nop
unknown_dos: mov ah, 99h        ; the int below is at 0232h
        int 21h
        times 0240h - 100h - ($ - $$) nop
unknown_video: mov ax, 7700h    ; the int below is at 0243h
        int 10h
        times 0250h - 100h - ($ - $$) nop
endless: jmp endless
        times 0260h - 100h - ($ - $$) nop
halt:   hlt                     ; the CPU stops past it, at 0261h
        times 0280h - 100h - ($ - $$) nop
read_past: mov ebx, 200000h     ; 0280h: the load below is at 0288h
        inc cx
        inc cx
        mov al, [ebx]
        inc cx
        jmp none
        times 0290h - 100h - ($ - $$) nop
write_past: mov edi, 300000h    ; 0290h: the store below is at 0299h
        mov cx, 2
        mov [edi], cx
        inc cx
        jmp none
        times 02A0h - 100h - ($ - $$) nop
into_stack: mov ax, 0F000h      ; 02A0h: the jump lands at F000h
        jmp ax
