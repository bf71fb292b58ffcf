#!/usr/bin/env python3
"""Writes a copy of BANKTEST.EXE that meets a refusal of its start-up code
on DOSBox, which always has a 386 and memory to spare:
  old_cpu    the checks jump straight to the label old_cpu, as the CPU
             check does on an 8086 or 286;
  no_memory  the header asks for one paragraph past the image instead of
             room for .bss and the stack, so that DOS gives the program
             less memory than it needs and the memory check refuses.
Usage: patch_program.py ELF EXE old_cpu|no_memory OUT"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import dos_elf  # noqa: E402

JMP_NEAR = 0xE9
JMP_LENGTH = 3
MZ_HEADER_PARAGRAPHS = 0x08
MZ_MIN_ALLOC = 0x0A
MZ_MAX_ALLOC = 0x0C


def word(image, at):
    return image[at] | image[at + 1] << 8


def put_word(image, at, value):
    image[at:at + 2] = bytes([value & 0xFF, value >> 8])


def main():
    elf, exe, refusal, out = sys.argv[1:5]
    image = bytearray(open(exe, "rb").read())
    if image[:2] != b"MZ":
        sys.exit(f"FAIL: {exe} is no MZ executable")
    if refusal == "old_cpu":
        code = word(image, MZ_HEADER_PARAGRAPHS) * 16  # CS:0 in the file
        names = dos_elf.symbols(elf)
        at, target = names["start_checks"][0], names["old_cpu"][0]
        rel = (target - (at + JMP_LENGTH)) & 0xFFFF
        image[code + at:code + at + JMP_LENGTH] = bytes([JMP_NEAR, rel & 0xFF, rel >> 8])
    elif refusal == "no_memory":
        put_word(image, MZ_MIN_ALLOC, 1)
        put_word(image, MZ_MAX_ALLOC, 1)
    else:
        sys.exit(f"FAIL: unknown refusal {refusal}")
    open(out, "wb").write(image)


main()
