#!/usr/bin/env python3
"""The clock model of the bench PC: what BANKTEST.EXE's tests cost on a real
386 or 486 with the card on the 8-bit ISA bus, worked out from the DOS
build's own machine code (the loops that tools/dos_inner_loops.py finds and
the thorough test's page loops) and, for the work between the loops, from
an emulated run's counts.

Usage: dos_clock_model.py ELF [--check] [--bus-bound MACHINE]
                              [--bench BENCH --program EXE]
With --check it fails when an instruction of a loop has no clock count here
or a kind of loop is missing; with --bus-bound it also fails when a loop's
CPU time per frame access on MACHINE is not below the ISA bus cycle (the
bank tests' loops and the march's). With --bench and --program it runs the
program on the bench once (--dos, one bank, /R:1 /T:0, every instruction
counted) for the instructions, port and video cycles and DOS calls of a page
step besides its loop, and prices the whole default test and the whole
thorough test; with --check it then also fails when the thorough test over
eight banks is estimated at more than 1.5 times its frame cycles' bus time
on the 386DX-33 or 2 times on the 386SX-16.

Assumptions (what the figures rest on):
- Clock counts are Intel's published ones for real mode with zero wait
  states: the 80386 data sheet's for the 386 machines, the i486 manual's for
  the 486. They include the two clocks of each zero-wait bus cycle (for the
  486 two bus clocks, four core clocks on a clock-doubled part).
- Code costs nothing to fetch on the 386DX (its 32-bit bus fetches four
  bytes a cycle into the prefetch queue while the loop runs) and the 486
  (its cache). The 386SX fetches over its 16-bit bus, two clocks a word,
  and its queue starts empty after every taken jump: a loop turn fetches
  all its code bytes every turn. The fetches share the bus with the data
  cycles and overlap the CPU's own work (the bus unit prefetches whenever
  the bus is free), so a turn takes at least its ISA cycles and its
  fetches. A repeated string instruction is fetched once.
- A taken jump costs 7+m clocks on the 386: m counts the next instruction's
  components (each prefix, opcode and ModR/M or SIB byte one, the whole
  displacement one, the whole immediate one). Prefixes cost no clock on the
  386 and one each on the 486 (a REP prefix is part of its instruction).
- A repeated string instruction over n bytes costs its published a+b*n, a
  run of n given by the count loaded into CX before it, else a whole page.
- Every frame byte is one 8-bit ISA memory cycle of 720 ns (six clocks of an
  8.33 MHz bus clock: the 8-bit device's standard four wait states), on
  every machine; so is every video memory cycle and every port cycle (the
  VGA's registers and the card's); conventional memory has no wait states.
- A frame load stalls the CPU for the whole ISA cycle instead of its own
  zero-wait cycle. A frame store either stalls it the same way (the upper
  figure) or is posted, so that the CPU goes on while the bus is busy and
  the next frame access waits for it (the lower figure): a loop takes at
  least one ISA cycle per frame access either way.
- Outside the loops (page selects, key polls, the progress panel's drawing)
  an instruction costs 4.5 clocks on a 386 and 2 on a 486, typical figures
  for compiled integer code, and the 386SX fetches the instruction bytes the
  emulated run counted, a clock a byte; a DOS call (the key poll, int 21h
  AH=0Bh) runs 300 instructions of DOS and the BIOS at the same rate. The
  emulated run (one bank) gives the instructions, their bytes, the port and
  video cycles and the calls of a page step that draws the panel and of one
  that does not; the bank tests draw it every fourth page, the thorough test
  as memtest/thorough.cpp says; the pauses of the thorough test are left
  out.
- The default test is 3 runs of 4 fill passes and one address-XOR-data pass
  over 8 banks of 32 pages of 16,384 bytes, each pass writing and then
  verifying every byte; the thorough test is the build's own MARCH table
  over 8 banks, each element in the loop of its shape as the program picks
  it (memtest/march_loops.cpp).
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_elf  # noqa: E402
import dos_inner_loops  # noqa: E402

ISA_CYCLE_NS = 720.0
PAGE_BYTES = 16384
PAGES_PER_PASS = 8 * 32
FILL_PASSES, ADDR_DATA_PASSES, DEFAULT_RUNS = 4, 1, 3

# name, CPU clock (MHz), the clock table, bus clocks of a zero-wait cycle in
# CPU clocks, and whether code is fetched over a 16-bit bus (the 386SX).
MACHINES = [("386SX-16", 16.0, "386", 2, True), ("386DX-33", 33.0, "386", 2, False),
            ("486DX2-66", 66.0, "486", 4, False)]

# The loops of a run, by kind: which functions hold them and how many bytes
# of a run each kind touches.
KINDS = [
    ("fill write", re.compile(r"write_fill|\d+plat_far_fillP"), FILL_PASSES),
    ("fill verify", re.compile(r"verify_fill|\d+plat_far_scanP"), FILL_PASSES),
    ("addr^data write", re.compile(r"write_addr_data|plat_far_fill_xor"), ADDR_DATA_PASSES),
    ("addr^data verify", re.compile(r"verify_addr_data|plat_far_scan_xor"), ADDR_DATA_PASSES),
]
BANK_BYTES = 32 * PAGE_BYTES
BANKS = 8
# The march's page loops (memtest/march_loops.cpp): a shape's template, with
# its op count, the ops that write and the ops that take the complement of
# the first's byte, and its direction; a lone write going up is the fill, a
# lone read going up the scan (whose loop is plat_far_scan's); any other
# element runs in the loop of any element.
SHAPE_LOOP = re.compile(r"^_Z10shape_pageILi(\d+)ELj(\d+)ELj(\d+)ELb([01])EEjth$")
FILL_PAGE, SCAN_PAGE, ANY_ELEMENT = "_ZL9fill_pageth", "_ZL9scan_pageth", "any_element"
# Outside the loops: clocks an instruction, and a DOS call's instructions.
CLOCKS_PER_INSTRUCTION = {"386": 4.5, "486": 2.0}
DOS_CALL_INSTRUCTIONS = 300
# The thorough test's panel: drawn every so many pages of an element (the
# program's PANEL_PAGES_A_OP over the element's op count).
PANEL_PAGES_A_OP = 64

# Clock counts by operation and operand form: r register, i immediate, m
# memory; the destination first (Intel order). Forms not listed are refused.
CLOCKS = {
    "386": {
        "mov": {"rr": 2, "ri": 2, "mr": 2, "rm": 4, "mi": 2, "sr": 2, "rs": 2},
        "movz": {"rr": 3, "rm": 6}, "movs_x": {"rr": 3, "rm": 6},
        "alu": {"rr": 2, "ri": 2, "rm": 6, "mr": 7, "mi": 7},
        "cmp": {"rr": 2, "ri": 2, "rm": 6, "mr": 5, "mi": 5},
        "test": {"rr": 2, "ri": 2, "mr": 5, "mi": 5},
        "incdec": {"r": 2, "m": 6}, "lea": {"rm": 2}, "shift": {"ri": 3, "r": 3, "mi": 7},
        "nop": {"": 3}, "jcc": (7, 3), "jmp": 7, "loop": (11, 11),
        "push": {"r": 2, "s": 2}, "pop": {"r": 4, "s": 7}, "cld": {"": 2},
        "stos": 4, "lods": 5, "movs": 7, "scas": 7, "cmps": 10,
        "rep stos": (5, 5), "rep lods": (5, 6), "rep movs": (7, 4), "repz scas": (5, 8),
        "repz cmps": (5, 9), "prefix": 0,
    },
    "486": {
        "mov": {"rr": 1, "ri": 1, "mr": 1, "rm": 1, "mi": 1, "sr": 3, "rs": 3},
        "movz": {"rr": 3, "rm": 3}, "movs_x": {"rr": 3, "rm": 3},
        "alu": {"rr": 1, "ri": 1, "rm": 2, "mr": 3, "mi": 3},
        "cmp": {"rr": 1, "ri": 1, "rm": 2, "mr": 2, "mi": 2},
        "test": {"rr": 1, "ri": 1, "mr": 2, "mi": 2},
        "incdec": {"r": 1, "m": 3}, "lea": {"rm": 1}, "shift": {"ri": 2, "r": 3, "mi": 4},
        "nop": {"": 1}, "jcc": (3, 1), "jmp": 3, "loop": (7, 6),
        "push": {"r": 1, "s": 3}, "pop": {"r": 1, "s": 3}, "cld": {"": 2},
        "stos": 5, "lods": 5, "movs": 7, "scas": 6, "cmps": 8,
        "rep stos": (7, 4), "rep lods": (7, 4), "rep movs": (12, 3), "repz scas": (7, 5),
        "repz cmps": (7, 7), "prefix": 1,
    },
}

OPS = {"mov": "mov", "movzbl": "movz", "movzwl": "movz", "movzbw": "movz", "movsbl": "movs_x",
       "movswl": "movs_x", "add": "alu", "sub": "alu", "and": "alu", "or": "alu", "xor": "alu",
       "adc": "alu", "sbb": "alu", "cmp": "cmp", "test": "test", "inc": "incdec",
       "dec": "incdec", "lea": "lea", "shl": "shift", "shr": "shift", "sar": "shift",
       "rol": "shift", "ror": "shift", "nop": "nop", "xchg": "nop", "push": "push",
       "pop": "pop", "cld": "cld"}
PREFIXES = {0x26, 0x2E, 0x36, 0x3E, 0x64, 0x65, 0x66, 0x67, 0xF0, 0xF2, 0xF3}
SEGMENTS = {"%cs", "%ds", "%es", "%fs", "%gs", "%ss"}


def components(raw):
    """The 386's components of an instruction, for the m of a taken jump."""
    i = 0
    addr32 = False
    while raw[i] in PREFIXES:
        addr32 |= raw[i] == 0x67
        i += 1
    count = i + 1  # the prefixes and the first opcode byte
    op = raw[i]
    if op == 0x0F:
        i += 1
        op = 0x0F00 | raw[i]
        count += 1
    i += 1
    imm = 0
    modrm_ops = set(range(0x00, 0x40)) - {o for o in range(0x00, 0x40) if o & 7 in (4, 5, 6, 7)}
    modrm_ops |= set(range(0x84, 0x8F)) | {0x80, 0x81, 0x83, 0xC0, 0xC1, 0xC6, 0xC7, 0xD0,
                                           0xD1, 0xD2, 0xD3, 0xF6, 0xF7, 0xFE, 0xFF,
                                           0x0FB6, 0x0FB7, 0x0FBE, 0x0FBF}
    if op in modrm_ops:
        modrm = raw[i]
        count += 1
        i += 1
        mod, rm = modrm >> 6, modrm & 7
        if addr32 and mod != 3 and rm == 4:
            count += 1  # SIB
        has_disp = mod in (1, 2) or (mod == 0 and rm == (5 if addr32 else 6))
        if has_disp:
            count += 1
        if op in (0x80, 0x81, 0x83, 0xC0, 0xC1, 0xC6, 0xC7) or (
                op in (0xF6, 0xF7) and (modrm >> 3) & 7 == 0):
            imm = 1
    elif op in range(0xB0, 0xC0) or op in (0x04, 0x0C, 0x14, 0x1C, 0x24, 0x2C, 0x34, 0x3C,
                                            0xA8, 0x05, 0x0D, 0x15, 0x1D, 0x25, 0x2D, 0x35,
                                            0x3D, 0xA9, 0x6A, 0x68):
        imm = 1
    return count + imm


def operand_forms(text):
    """'rr', 'ri', 'rm', ... in Intel order (destination first), with 's'
    for a segment register."""
    parts = text.split(" ", 1)
    args = parts[1] if len(parts) > 1 else ""
    ops = [a for a in re.split(r",(?![^(]*\))", args) if a] if args else []
    forms = ""
    for a in reversed(ops):  # AT&T lists the source first
        if a.startswith("$"):
            forms += "i"
        elif a in SEGMENTS:
            forms += "s"
        elif a.startswith("%") and ":" not in a:
            forms += "r"
        else:
            forms += "m"
    return forms


class Unpriced(Exception):
    pass


def clocks_of(table, ins, next_ins, taken, run):
    """Clocks of one instruction, for `run` bytes when it is a repeated
    string instruction; `taken` says whether a jump is taken."""
    addr, text, raw = ins
    t = CLOCKS[table]
    mnemonic = text.split(" ")[0]
    prefixes = 0
    while prefixes < len(raw) and raw[prefixes] in PREFIXES - {0xF2, 0xF3}:
        prefixes += 1
    prefix_cost = prefixes * t["prefix"]
    s = dos_elf.STRING.match(text)
    if s:
        op = s.group(2)
        if s.group(1):
            rep = s.group(1).strip()
            key = ("rep " if rep == "rep" and op in ("stos", "lods", "movs") else "repz ") + op
            if key not in t:
                raise Unpriced(text)
            a, b = t[key]
            return prefix_cost + a + b * run
        return prefix_cost + t[op]
    if mnemonic.startswith("j") or mnemonic.startswith("loop"):
        kind = ("jmp" if mnemonic.startswith("jmp")
                else "loop" if mnemonic.startswith("loop") else "jcc")
        m = components(next_ins[2]) if table == "386" else 0
        if kind == "jmp":
            return t["jmp"] + m
        yes, no = t[kind]
        return (yes + m) if taken else no
    base = mnemonic.rstrip("bwl") if mnemonic not in OPS else mnemonic
    op = OPS.get(mnemonic) or OPS.get(base)
    if op is None:
        raise Unpriced(text)
    forms = operand_forms(text)
    if op == "nop" or op == "cld":
        forms = ""
    if op in ("incdec", "push", "pop"):
        forms = forms[:1]
    if op == "lea":
        forms = "rm"
    value = t[op].get(forms) if isinstance(t[op], dict) else None
    if value is None:
        raise Unpriced(text)
    return prefix_cost + value


def price_loop(table, body, runs):
    """CPU clocks, frame loads and stores of one turn of a loop (its
    straight path, every byte right); `runs` gives the frame bytes of each
    string instruction that reaches the frame."""
    clocks = 0
    for i, ins in enumerate(body):
        nxt = body[i + 1] if i + 1 < len(body) else body[0]
        jump = dos_elf.JUMP.match(ins[1])
        taken = False
        if jump:
            target = int(jump.group(2), 16)
            if i == len(body) - 1:
                taken = True
            else:
                taken = body[i + 1][0] == target and target != ins[0] + len(ins[2])
            if taken:
                nxt = next((x for x in body if x[0] == target), nxt)
        clocks += clocks_of(table, ins, nxt, taken, runs.get(ins[0], 1))
    _, stores, loads = dos_inner_loops.frame_bytes([(a, t) for a, t, _ in body], runs)
    return clocks, loads, stores


def find_loops(functions):
    """Each kind's loops: (function, straight path of a turn, the frame
    bytes of its string instructions)."""
    found = {k: [] for k, _, _ in KINDS}
    for name, code in sorted(functions.items()):
        kind = next((k for k, pattern, _ in KINDS if pattern.search(name)), None)
        if kind is None:
            continue
        plain = [(a, t) for a, t, _ in code]
        raw = {a: r for a, _, r in code}
        runs = dos_inner_loops.string_accesses(plain)
        for path in dos_inner_loops.page_loops(plain):
            found[kind].append((name, [(a, t, raw[a]) for a, t in path], runs))
    return found


def all_paths(body, limit=64):
    """Every way through one turn of a loop that does not leave it or call
    out: a forward jump inside the body is followed both ways."""
    index = {a: i for i, (a, _, _) in enumerate(body)}
    paths, stack = [], [(0, [])]
    while stack and len(paths) < limit:
        i, path = stack.pop()
        while True:
            ins = body[i]
            if "call" in ins[1]:
                break
            path = path + [ins]
            if i == len(body) - 1:
                paths.append(path)
                break
            m = dos_elf.JUMP.match(ins[1])
            target = int(m.group(2), 16) if m else None
            if m and target in index and target > ins[0]:
                if ins[1].startswith("jmp"):
                    i = index[target]
                    continue
                stack.append((index[target], path))
            i += 1
    return paths


def turn_time(machine, clocks, loads, stores, code_bytes):
    """The time of one loop turn on `machine` (lower and upper, ns): its CPU
    clocks, its frame loads and stores on the ISA bus, and on a 386SX the
    fetch of its code bytes."""
    _, mhz, _, bus_clocks, fetches = machine
    clock_ns = 1000.0 / mhz
    cpu_ns = clocks * clock_ns
    stall = ISA_CYCLE_NS - bus_clocks * clock_ns
    fetch_ns = ((code_bytes + 1) // 2) * 2 * clock_ns if fetches else 0.0
    bus_ns = (loads + stores) * ISA_CYCLE_NS + fetch_ns
    lower = max(cpu_ns + loads * stall, bus_ns)
    upper = max(cpu_ns + (loads + stores) * stall, bus_ns)
    return lower, upper


def priced(path, runs, name):
    """386 and 486 clocks, frame loads and stores and code bytes of a loop
    turn; None (with the FAIL printed) for an instruction without a count."""
    try:
        figures = {tb: price_loop(tb, path, runs) for tb in ("386", "486")}
    except Unpriced as e:
        print(f"FAIL: no clock count for '{e}' in {name}")
        return None
    _, loads, stores = figures["386"]
    code_bytes = sum(len(raw) for addr, _, raw in path if runs.get(addr, 1) == 1)
    return {"386": figures["386"][0], "486": figures["486"][0], "loads": loads,
            "stores": stores, "code": code_bytes}


def per_access(machine, f):
    """A loop turn's times per frame access: lower, upper and CPU alone (ns)."""
    accesses = f["loads"] + f["stores"]
    lower, upper = turn_time(machine, f[machine[2]], f["loads"], f["stores"], f["code"])
    return lower / accesses, upper / accesses, f[machine[2]] * 1000.0 / machine[1] / accesses


def print_loop(label, f):
    accesses = f["loads"] + f["stores"]
    print(f"{label}: {accesses} frame accesses a turn ({f['loads']} loads), {f['code']} code "
          f"bytes, {f['386'] / accesses:.2f} clocks an access on a 386, "
          f"{f['486'] / accesses:.2f} on a 486")
    for machine in MACHINES:
        lower, upper, cpu = per_access(machine, f)
        bound = "under" if cpu < ISA_CYCLE_NS else "OVER"
        print(f"    {machine[0]:10s} CPU {cpu:6.1f} ns an access  with the bus {lower:6.1f}-"
              f"{upper:6.1f} ns  (CPU {bound} the bus cycle)")


def bus_bound_failed(machine_name, label, f):
    machine = next(m for m in MACHINES if m[0] == machine_name)
    cpu = per_access(machine, f)[2]
    if cpu < ISA_CYCLE_NS:
        return False
    print(f"FAIL: {label}: {cpu:.1f} ns of CPU time an access on the {machine_name} is not "
          f"below the ISA cycle of {ISA_CYCLE_NS:.0f} ns")
    return True


def march_elements(elf):
    """The build's MARCH table, read by the names of its records' fields
    and of the op kinds: each element's direction, ops (write?, inverted?)
    and pause; None without one."""
    table = dos_elf.read_data(elf, "MARCH")
    if table is None:
        return None
    debug = dos_elf.Debug(elf)
    size, element = debug.record("MarchElement")
    _, op = debug.record("MarchOp")
    write = debug.enumeration("MarchOpKind")["MARCH_WRITE"]
    if len(table) % size:
        sys.exit(f"FAIL: MARCH is {len(table)} bytes, no whole number of {size}-byte elements")
    elements = []
    for e in range(len(table) // size):
        raw = table[e * size:(e + 1) * size]
        ops = []
        for i in range(dos_elf.field(raw, element, "op_count")):
            one = dos_elf.member_bytes(raw, element, "ops", i)
            ops.append((dos_elf.field(one, op, "kind") == write,
                        dos_elf.field(one, op, "inverted") == 1))
        elements.append({"down": dos_elf.field(raw, element, "descending") == 1, "ops": ops})
    return elements


def shape_of(element):
    ops = element["ops"]
    writes = sum(1 << i for i, (w, _) in enumerate(ops) if w)
    flips = sum(1 << i for i, (_, inv) in enumerate(ops) if inv != ops[0][1])
    return (len(ops), writes, flips, element["down"])


def march_loops(functions, check):
    """Each shape's loop turn, priced: {shape: (function, figures)}, the
    generic loop's worst op under ANY_ELEMENT. True as the second value when
    an instruction has no clock count."""
    loops, failed = {}, False
    for name, code in sorted(functions.items()):
        m = SHAPE_LOOP.match(name)
        plain = [(a, t) for a, t, _ in code]
        raw = {a: r for a, _, r in code}
        runs = dos_inner_loops.string_accesses(plain)
        if m:
            shape = (int(m.group(1)), int(m.group(2)), int(m.group(3)), m.group(4) == "1")
            for loop in dos_inner_loops.inner_loops(plain):
                straight = dos_inner_loops.straight_path(loop)
                _, stores, loads = dos_inner_loops.frame_bytes(straight, runs)
                if stores + loads != shape[0]:
                    continue  # not the turn of one byte
                f = priced([(a, t, raw[a]) for a, t in straight], runs, name)
                failed |= f is None
                if f:
                    loops[shape] = (name, f)
        elif name == FILL_PAGE:
            for path in dos_inner_loops.page_loops(plain):
                full = [(a, t, raw[a]) for a, t in path]
                f = priced(full, runs, name)
                failed |= f is None
                if f and f["stores"]:
                    loops[(1, 1, 0, False)] = (name, f)
        elif ANY_ELEMENT in name:
            worst = None
            for loop in dos_inner_loops.inner_loops(plain):
                for path in all_paths([(a, t, raw[a]) for a, t in loop]):
                    _, stores, loads = dos_inner_loops.frame_bytes([(a, t) for a, t, _ in path],
                                                                  runs)
                    if stores + loads != 1:
                        continue
                    f = priced(path, runs, name)
                    failed |= f is None
                    if f and (worst is None or f["386"] > worst["386"]):
                        worst = f
            if worst:
                loops[ANY_ELEMENT] = (name, worst)
    return loops, failed


def scan_loop(loops_by_kind):
    """The lone read's loop: the bank tests' scan (plat_far_scan)."""
    for name, body, runs in loops_by_kind["fill verify"]:
        if "plat_far_scan" in name:
            return name, body, runs
    return None


def element_loop(element, shape_loops, scan):
    """The loop the program runs `element` in, and its figures."""
    shape = shape_of(element)
    if shape == (1, 0, 0, False) and scan:
        return scan
    if shape in shape_loops:
        return shape_loops[shape]
    return shape_loops.get(ANY_ELEMENT)


def run_counts(bench, program):
    """The emulated run's figures of a page step besides its loop, by phase
    and by whether the step drew the panel: (instructions, their bytes, port
    cycles, video cycles, software interrupts)."""
    words = [bench, "--headless", "--dos", program, "--count-instructions", "--screenshot",
             "none", "--card", "banks=0x01", "--", "/R:1", "/T:0"]
    err = subprocess.run(words, capture_output=True, text=True).stderr
    phases = {}
    for m in re.finditer(r"^bench: (\w+) phase, a step (without drawing|drawing), besides its "
                         r"frame accesses: ([\d.]+) instructions \(([\d.]+) bytes\), ([\d.]+) "
                         r"port cycles, ([\d.]+) video cycles, ([\d.]+) software interrupts",
                         err, re.M):
        phases[(m.group(1), m.group(2) == "drawing")] = tuple(float(m.group(k))
                                                              for k in range(3, 8))
    needed = [(phase, drawn) for phase in ("write", "verify", "march") for drawn in (False, True)]
    return phases if all(k in phases for k in needed) else None


def step_time(machine, counts):
    """One page step's time besides its loop on `machine` (ns)."""
    _, mhz, table, _, fetches = machine
    instructions, code_bytes, ports, video, calls = counts
    executed = instructions + calls * DOS_CALL_INSTRUCTIONS
    clocks = executed * CLOCKS_PER_INSTRUCTION[table]
    if fetches:  # a 16-bit word every two clocks; DOS's code as long as the program's
        clocks += code_bytes * executed / max(instructions, 1)
    return clocks * 1000.0 / mhz + (ports + video) * ISA_CYCLE_NS


def steps_time(machine, counts, phases, steps, draws):
    """`steps` page steps of `phases`, `draws` of them drawing the panel (ns)."""
    def mean(drawn):
        figures = [counts[(p, drawn)] for p in phases]
        return tuple(sum(f[k] for f in figures) / len(figures) for k in range(5))
    return (steps - draws) * step_time(machine, mean(False)) + \
        draws * step_time(machine, mean(True))


def march_draws(elements):
    """How often the thorough test draws its panel over eight banks: at an
    element's first page and every 2^20 frame accesses' worth of pages (as
    memtest/thorough.cpp does)."""
    pages, draws = BANKS * 32, 0
    for element in elements:
        ops = len(element["ops"])
        every = PANEL_PAGES_A_OP // ops if ops < PANEL_PAGES_A_OP else 1
        draws += sum(1 for step in range(1, pages + 1) if step == 1 or step % every == 0)
    return draws


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    elf, check, bus_bound = args[0], "--check" in args, None
    if "--bus-bound" in args:
        bus_bound = args[args.index("--bus-bound") + 1]
    bench = args[args.index("--bench") + 1] if "--bench" in args else None
    program = args[args.index("--program") + 1] if "--program" in args else None
    functions = dos_elf.disassemble(elf)
    loops = find_loops(functions)
    failed = False
    print(f"ISA frame cycle {ISA_CYCLE_NS:.0f} ns; per frame access the CPU time and the time "
          "with the bus (stores posted - not posted)")
    default = {m[0]: [0.0, 0.0] for m in MACHINES}
    for kind, _, passes in KINDS:
        if not loops[kind]:
            print(f"FAIL: no {kind} loop found")
            failed = True
            continue
        worst = {}
        for name, body, runs in loops[kind]:
            f = priced(body, runs, name)
            if f is None:
                failed = True
                continue
            if f["loads"] + f["stores"] == 0:
                continue
            print_loop(f"{kind} loop at {body[0][0]:#06x} in {name}", f)
            if bus_bound:
                failed |= bus_bound_failed(bus_bound, f"{kind} loop in {name}", f)
            for machine in MACHINES:
                lower, upper, _ = per_access(machine, f)
                w = worst.setdefault(machine[0], [0.0, 0.0])
                w[0], w[1] = max(w[0], lower), max(w[1], upper)
        run_bytes = passes * BANKS * BANK_BYTES
        for machine, (lower, upper) in worst.items():
            default[machine][0] += run_bytes * lower * 1e-9 * DEFAULT_RUNS
            default[machine][1] += run_bytes * upper * 1e-9 * DEFAULT_RUNS

    elements = march_elements(elf)
    shape_loops, march_failed = march_loops(functions, check)
    failed |= march_failed
    scan = scan_loop(loops)
    scan_figures = None
    if scan:
        scan_figures = (scan[0], priced(scan[1], scan[2], scan[0]))
    march = {m[0]: [0.0, 0.0] for m in MACHINES}
    march_accesses = 0
    if elements is None:
        print("FAIL: no MARCH table of the thorough test found")
        failed = True
        elements = []
    for i, element in enumerate(elements):
        found = element_loop(element, shape_loops, scan_figures)
        ops = len(element["ops"])
        march_accesses += ops
        if found is None or found[1] is None:
            print(f"FAIL: no loop found for march element {i + 1} {shape_of(element)}")
            failed = True
            continue
        name, f = found
        print_loop(f"march element {i + 1} ({ops} ops{', down' if element['down'] else ''}) in "
                   f"{name}", f)
        if bus_bound:
            failed |= bus_bound_failed(bus_bound, f"march element {i + 1} in {name}", f)
        for machine in MACHINES:
            lower, upper, _ = per_access(machine, f)
            march[machine[0]][0] += BANKS * BANK_BYTES * ops * lower * 1e-9
            march[machine[0]][1] += BANKS * BANK_BYTES * ops * upper * 1e-9

    counts = run_counts(bench, program) if bench and program else None
    if bench and program and counts is None:
        print("FAIL: the bench's run gave no counts of the page steps")
        failed = True
    default_steps = DEFAULT_RUNS * (FILL_PASSES + ADDR_DATA_PASSES) * 2 * BANKS * 32
    march_steps = len(elements) * BANKS * 32
    default_floor = DEFAULT_RUNS * (FILL_PASSES + ADDR_DATA_PASSES) * 2 * BANKS * BANK_BYTES * \
        ISA_CYCLE_NS * 1e-9
    march_floor = march_accesses * BANKS * BANK_BYTES * ISA_CYCLE_NS * 1e-9
    print(f"the bus alone: the default test {default_floor:.1f} s ({DEFAULT_RUNS} eight-bank "
          f"runs), the thorough test {march_floor:.1f} s ({march_accesses} frame accesses a byte "
          f"over eight banks, pauses aside)")
    for machine in MACHINES:
        name = machine[0]
        d_steps = m_steps = 0.0
        if counts:
            # The bank tests draw the panel every fourth page.
            d_steps = steps_time(machine, counts, ("write", "verify"), default_steps,
                                 default_steps // 4) * 1e-9
            m_steps = steps_time(machine, counts, ("march",), march_steps,
                                 march_draws(elements)) * 1e-9
        d = [x + d_steps for x in default[name]]
        m = [x + m_steps for x in march[name]]
        steps = (f" (page steps {d_steps:.1f} s and {m_steps:.1f} s)" if counts
                 else " (the loops alone)")
        print(f"{name:10s} estimated: the default test {d[0]:6.1f}-{d[1]:6.1f} s "
              f"({d[1] / default_floor:.2f}x its bus time), the thorough test "
              f"{m[0]:6.1f}-{m[1]:6.1f} s ({m[1] / march_floor:.2f}x){steps}")
        if check and counts:
            bound = {"386DX-33": 1.5, "386SX-16": 2.0}.get(name)
            if bound and m[1] > bound * march_floor:
                print(f"FAIL: the thorough test on the {name} is estimated at more than "
                      f"{bound}x its bus time")
                failed = True
    if check and failed:
        sys.exit(1)


if __name__ == "__main__":
    main()
