; Writes "x" to standard output for ever, polling no key: only the bench can
; end it.
        org 100h
again:  mov ah, 40h
        mov bx, 1
        mov cx, 1
        mov dx, text
        int 21h
        jmp again
text:   db 'x'
