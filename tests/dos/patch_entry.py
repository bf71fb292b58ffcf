#!/usr/bin/env python3
"""Writes a copy of BANKTEST.COM whose first instruction jumps straight to
the start-up code's label SYMBOL (old_cpu or no_memory), so that DOSBox,
which always has a 386 and 64 KB, shows the refusal path as a bench PC
that lacks them would. Usage: patch_entry.py ELF COM SYMBOL OUT"""
import subprocess
import sys

COM_ORIGIN = 0x100
JMP_NEAR = 0xE9
JMP_LENGTH = 3

elf, com, name, out = sys.argv[1:5]
nm = subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout
target = next(int(p[0], 16) for p in (l.split() for l in nm.splitlines())
              if len(p) == 3 and p[2] == name)
image = bytearray(open(com, "rb").read())
rel = (target - (COM_ORIGIN + JMP_LENGTH)) & 0xFFFF
image[0:JMP_LENGTH] = bytes([JMP_NEAR, rel & 0xFF, rel >> 8])
open(out, "wb").write(image)
