; rep stosb and rep movsb of every shape, into the page frame at D000h
; (page 33 selected), into upper memory past it and into conventional
; memory: a fill, a copy from the program's own bytes, a fill with the
; direction flag set, one whose DI wraps within its segment, a copy from
; the frame itself, one of no bytes, and a fill of a buffer of the
; program's. After each, DI, SI and CX (low byte, high byte) go to the
; results, which are written to standard output with the buffer at the end.
; Exit code 0.
        org 100h
        mov dx, 268h
        mov al, 33
        out dx, al
        mov ax, 0D000h
        mov es, ax
        cld
        mov di, 10h                     ; a fill of 5 bytes
        mov cx, 5
        mov al, 5Ah
        rep stosb
        call keep
        mov si, table                   ; a copy of 4 bytes from the program
        mov di, 100h
        mov cx, 4
        rep movsb
        call keep
        std                             ; descending: 205h, 204h, 203h
        mov di, 205h
        mov cx, 3
        mov al, 0A5h
        rep stosb
        cld
        call keep
        mov di, 0FFFEh                  ; DI wraps: FFFEh, FFFFh, 0, 1
        mov cx, 4
        mov al, 77h
        rep stosb
        call keep
        push ds                         ; a copy from the frame to the frame
        mov ax, 0D000h
        mov ds, ax
        mov si, 10h
        mov di, 300h
        mov cx, 2
        rep movsb
        pop ds
        call keep
        mov di, 400h                    ; no bytes
        xor cx, cx
        rep stosb
        call keep
        push es                         ; conventional memory
        push ds
        pop es
        mov di, buffer
        mov cx, 3
        mov al, 3Ch
        rep stosb
        pop es
        call keep
        mov ah, 40h
        mov bx, 1
        mov cx, buffer + 3 - results
        mov dx, results
        int 21h
        mov ax, 4C00h
        int 21h

; Appends DI, SI and CX to the results.
keep:   push bx
        mov bx, [next]
        mov [bx], di
        mov [bx + 2], si
        mov [bx + 4], cx
        add word [next], 6
        pop bx
        ret

table:  db 0C1h, 0C2h, 0C3h, 0C4h
next:   dw results
results: times 7 * 6 db 0
buffer: times 3 db 0
