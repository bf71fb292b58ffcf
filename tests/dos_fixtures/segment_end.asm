; As large as a .COM can be (65,280 bytes, 0100h-FFFFh) and no exit: the
; CPU runs through its no-operations off the end of the 64 KB segment.
        org 100h
        times 0FF00h db 90h
