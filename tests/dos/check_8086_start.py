#!/usr/bin/env python3
"""Checks that the start-up code of BANKTEST.EXE before the label cpu_ok
uses only 8086 instructions, so that an 8086 or 286 reaches its refusal
message instead of an invalid opcode. Usage: check_8086_start.py ELF"""
import re
import subprocess
import sys

# First opcode bytes an 8086 does not have: 186/286 additions (push imm,
# pusha/popa, bound, imul imm, ins/outs, shifts by imm8, enter/leave), the
# 0Fh escape, FS/GS and operand/address size prefixes.
NOT_8086 = {0x0F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
            0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def symbol(elf, name):
    out = subprocess.run(["nm", elf], check=True, capture_output=True, text=True).stdout
    for line in out.splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[2] == name:
            return int(parts[0], 16)
    sys.exit(f"FAIL: no symbol {name} in {elf}")


def main():
    elf = sys.argv[1]
    start, stop = symbol(elf, "_start"), symbol(elf, "cpu_ok")
    listing = subprocess.run(
        ["objdump", "-d", "-m", "i8086", f"--start-address={start:#x}",
         f"--stop-address={stop:#x}", elf], check=True, capture_output=True, text=True).stdout
    count, bad = 0, []
    for line in listing.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)", line)
        if not m:
            continue
        code = [int(b, 16) for b in m.group(2).split()]
        while code and code[0] in PREFIXES:
            code.pop(0)
        count += 1
        if code and code[0] in NOT_8086:
            bad.append(line.strip())
    if count < 20:
        sys.exit(f"FAIL: only {count} instructions between _start and cpu_ok")
    if bad:
        print("FAIL: instructions an 8086 cannot run before cpu_ok:")
        print("\n".join(bad))
        sys.exit(1)
    print(f"ok: {count} instructions from _start to cpu_ok, all 8086")


main()
