; Ends at once with the exit code given as the first word of the command
; tail (one decimal digit), as BANKTEST.COM's start-up refusals do.
        org 100h
        mov al, [82h]
        sub al, '0'
        mov ah, 4Ch
        int 21h
