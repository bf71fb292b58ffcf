; Checks what DOS hands a .COM: CS=DS=ES=SS, SP=FFFEh with a zero word on
; the stack, the top of memory at PSP:2; then writes the command tail (the
; length byte and the text with its CR) to standard output.
; Exit code: 0 when the registers were right, else the number of the check.
        org 100h
        mov bx, cs
        mov ax, ds
        cmp ax, bx
        mov al, 1
        jne done
        mov ax, es
        cmp ax, bx
        mov al, 2
        jne done
        mov ax, ss
        cmp ax, bx
        mov al, 3
        jne done
        cmp sp, 0FFFEh
        mov al, 4
        jne done
        mov bp, sp
        cmp word [bp], 0
        mov al, 5
        jne done
        cmp word [2], 0A000h
        mov al, 6
        jne done
        mov ah, 40h
        mov bx, 1
        xor cx, cx
        mov cl, [80h]
        add cx, 2               ; the length byte and the CR the length leaves out
        mov dx, 80h
        int 21h
        jc write_failed
        xor al, al
        jmp done
write_failed:
        mov al, 7
done:
        mov ah, 4Ch
        int 21h
