; An MZ executable that checks what DOS hands it: CS:IP and SS:SP from its
; header (CS and SS from the image's segment, the PSP's segment + 10h),
; DS = ES = the PSP, the image's segment added to the word its one
; relocation names, and at PSP:2 the top of the memory its header wants
; (the PSP, the image and the maximum it asks for past it); then it writes
; the command tail (the length byte and the text with its CR).
; Exit code: 0 when all was right, else the number of the check.
MIN_ALLOC equ 20h
MAX_ALLOC equ 40h
CODE_PARAGRAPH equ 1
STACK_PARAGRAPH equ 3
STACK_TOP equ 0FEh
FAR_SEGMENT equ 2

        bits 16
        org 0
        db 'MZ'
        dw file_size % 512              ; bytes in the last 512-byte page
        dw (file_size + 511) / 512      ; pages
        dw 1                            ; relocations
        dw 2                            ; header paragraphs
        dw MIN_ALLOC
        dw MAX_ALLOC
        dw STACK_PARAGRAPH              ; SS
        dw STACK_TOP                    ; SP
        dw 0                            ; checksum
        dw start - code                 ; IP
        dw CODE_PARAGRAPH               ; CS
        dw relocations                  ; the relocation table
        dw 0                            ; overlay
relocations:
        dw far_pointer + 2 - image, 0   ; the segment word of far_pointer
        times 32 - ($ - $$) db 0

image:
far_pointer:
        dw 1234h, FAR_SEGMENT
        times 16 * CODE_PARAGRAPH - ($ - image) db 0
code:
start:
        mov bp, ds                      ; the PSP
        lea dx, [bp + 10h]              ; the image's segment
        mov ax, es
        cmp ax, bp
        mov al, 1
        jne done
        mov ax, cs
        sub ax, dx
        cmp ax, CODE_PARAGRAPH
        mov al, 2
        jne done
        mov ax, ss
        sub ax, dx
        cmp ax, STACK_PARAGRAPH
        mov al, 3
        jne done
        cmp sp, STACK_TOP
        mov al, 4
        jne done
        mov es, dx
        mov ax, [es:far_pointer + 2 - image]
        sub ax, dx
        cmp ax, FAR_SEGMENT
        mov al, 5
        jne done
        mov ax, [2]
        sub ax, dx
        cmp ax, IMAGE_PARAGRAPHS + MAX_ALLOC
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
; The file fills its last 512-byte page, since DOS versions differ on
; whether a partial last page counts whole in the memory they give.
        times (512 - ($ - $$) % 512) % 512 db 0
file_end:
file_size equ file_end - $$
IMAGE_PARAGRAPHS equ (file_end - image) / 16
