#!/usr/bin/env python3
"""Finds the innermost loops of BANKTEST.EXE's bank tests in the DOS build
and counts their instructions per byte of page-frame access (a far access
through GS, or a repeated string instruction, whose destination is the
frame). Usage: dos_inner_loops.py ELF [--check WRITE_MAX VERIFY_MAX]
With --check it fails when a write loop (frame stores) or a verify loop
(frame loads) takes more instructions a byte than allowed. Each iteration
of a repeated string instruction counts as one instruction and one byte."""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_elf  # noqa: E402

# The functions that hold the bank tests' page loops, whether gcc inlines
# the loops into them or not, and the platform's runs of a far window.
LOOP_HOMES = re.compile(r"^(_ZL\w*(write|verify|run_pass)\w*|_Z\d+plat_far_(fill|scan)\w*)$")
JUMP, STRING = dos_elf.JUMP, dos_elf.STRING
PAGE_BYTES = 16384


def inner_loops(code):
    """Backward jumps whose body holds no other backward jump."""
    loops = []
    for i, (addr, text) in enumerate(code):
        m = JUMP.match(text)
        if not m or int(m.group(2), 16) > addr:
            continue
        target = int(m.group(2), 16)
        body = [(a, t) for a, t in code[: i + 1] if a >= target]
        nested = any(JUMP.match(t) and int(JUMP.match(t).group(2), 16) <= a
                     for a, t in body[:-1])
        if not nested:
            loops.append(body)
    return loops


def straight_path(body):
    """The instructions one turn runs when every byte is right: a stretch
    that a forward jump skips and that calls out (to the fault record) is
    the path of a wrong byte, so that jump is taken."""
    index = {a: i for i, (a, _) in enumerate(body)}
    path, i = [], 0
    while i < len(body):
        addr, text = body[i]
        path.append((addr, text))
        if i == len(body) - 1:
            break
        m = JUMP.match(text)
        target = int(m.group(2), 16) if m else None
        if m and target in index and target > addr:
            skipped = body[i + 1:index[target]]
            if text.startswith("jmp") or any("call" in t for _, t in skipped):
                i = index[target]
                continue
        i += 1
    return path


def string_accesses(code):
    """For each string instruction of a function that reaches the frame, the
    number of bytes it touches: a page, or the last count loaded into CX
    before it when it is repeated, else one. It reaches the frame when the
    last load of ES before it copies GS (the compiler's own string
    instructions work on DS = ES)."""
    runs, es_is_frame, count, previous = {}, False, PAGE_BYTES, ""
    for addr, text in code:
        m = re.match(r"^mov \$(0x[0-9a-f]+|\d+),%e?cx$", text)
        if m:
            count = int(m.group(1), 0)
        m = re.match(r"^mov (%\w+),%es$", text)
        if m:
            es_is_frame = previous.startswith("mov %gs,") and previous.endswith("," + m.group(1))
        elif re.match(r"^pop\w* %es$", text):
            es_is_frame = False
        s = STRING.match(text)
        if s and es_is_frame:
            runs[addr] = count if s.group(1) else 1
        previous = text
    return runs


def frame_bytes(body, runs):
    """Instructions (string iterations one each), frame stores and loads of
    a run of instructions."""
    instructions = stores = loads = 0
    for addr, text in body:
        s = STRING.match(text)
        run = runs.get(addr, 1)
        instructions += run
        if s and addr in runs:
            if s.group(2) in ("stos", "movs"):
                stores += run
            elif s.group(2) in ("scas", "cmps"):
                loads += run
        elif re.search(r",%gs:", text):
            stores += 1
        elif re.search(r"%gs:[^,]*,", text):
            loads += 1
    return instructions, stores, loads


def page_loops(code):
    """The straight path of each inner loop, and each repeated string
    instruction outside a loop as a loop of its own."""
    loops, inside = [], set()
    for loop in inner_loops(code):
        inside.update(a for a, _ in loop)
        loops.append(straight_path(loop))
    loops += [[(a, t)] for a, t in code
              if a not in inside and STRING.match(t) and STRING.match(t).group(1)]
    return loops


def main():
    elf = sys.argv[1]
    limits = None
    if len(sys.argv) == 5 and sys.argv[2] == "--check":
        limits = {"write": int(sys.argv[3]), "verify": int(sys.argv[4])}
    failed, found = False, {"write": 0, "verify": 0}
    functions = dos_elf.disassemble(elf, LOOP_HOMES)
    for name, code in sorted((n, [(a, t) for a, t, _ in c]) for n, c in functions.items()):
        runs = string_accesses(code)
        for body in page_loops(code):
            instructions, stores, loads = frame_bytes(body, runs)
            if stores + loads == 0:
                continue
            kind = "write" if stores else "verify"
            per_byte = instructions / (stores + loads)
            found[kind] += 1
            print(f"{kind} loop at {body[0][0]:#06x} in {name}: {instructions} instructions, "
                  f"{stores + loads} bytes a turn, {per_byte:.2f} instructions a byte")
            for addr, text in body:
                print(f"    {addr:6x}  {text}")
            if limits and per_byte > limits[kind]:
                print(f"FAIL: more than {limits[kind]} instructions a byte")
                failed = True
    if limits and (found["write"] < 2 or found["verify"] < 2):
        print(f"FAIL: expected two write and two verify loops, found {found}")
        failed = True
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
