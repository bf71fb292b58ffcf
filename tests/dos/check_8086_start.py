#!/usr/bin/env python3
"""Checks that the start-up code of BANKTEST.EXE before the label cpu_ok
uses only 8086 instructions, so that an 8086 or 286 reaches its refusal
message instead of an invalid opcode. Usage: check_8086_start.py ELF"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import dos_elf  # noqa: E402

# First opcode bytes an 8086 does not have: 186/286 additions (push imm,
# pusha/popa, bound, imul imm, ins/outs, shifts by imm8, enter/leave), the
# 0Fh escape, FS/GS and operand/address size prefixes.
NOT_8086 = {0x0F, 0x60, 0x61, 0x62, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x6B,
            0x6C, 0x6D, 0x6E, 0x6F, 0xC0, 0xC1, 0xC8, 0xC9}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0xF0, 0xF2, 0xF3}


def symbol(names, name, elf):
    if name not in names:
        sys.exit(f"FAIL: no symbol {name} in {elf}")
    return names[name][0]


def main():
    elf = sys.argv[1]
    names = dos_elf.symbols(elf)
    start, stop = symbol(names, "_start", elf), symbol(names, "cpu_ok", elf)
    count, bad = 0, []
    for code in dos_elf.disassemble(elf, start=start, stop=stop).values():
        for address, text, raw in code:
            raw = list(raw)
            while raw and raw[0] in PREFIXES:
                raw.pop(0)
            count += 1
            if raw and raw[0] in NOT_8086:
                bad.append(f"{address:x}: {text}")
    if count < 20:
        sys.exit(f"FAIL: only {count} instructions between _start and cpu_ok")
    if bad:
        print("FAIL: instructions an 8086 cannot run before cpu_ok:")
        print("\n".join(bad))
        sys.exit(1)
    print(f"ok: {count} instructions from _start to cpu_ok, all 8086")


main()
