#!/usr/bin/env python3
"""The clock model of the bench PC: what BANKTEST.EXE's bank-test loops cost
on a real 386 or 486 with the card on the 8-bit ISA bus, worked out from the
DOS build's own machine code (the loops that tools/dos_inner_loops.py finds).

Usage: dos_clock_model.py ELF [--check] [--bus-bound MACHINE]
With --check it fails when an instruction of a loop has no clock count here
or a kind of loop is missing; with --bus-bound it also fails when a loop's
CPU time per frame byte on MACHINE is not below the ISA bus cycle.

Assumptions (what the figures rest on):
- Clock counts are Intel's published ones for real mode with zero wait
  states: the 80386 data sheet's for the 386 machines, the i486 manual's for
  the 486. They include the two clocks of each zero-wait bus cycle (for the
  486 two bus clocks, four core clocks on a clock-doubled part). Code is
  assumed to be in the prefetch queue (386) or the cache (486), so code
  fetches cost nothing; on a 386SX, whose bus is 16 bits wide and has no
  cache, fetching long loop bodies may in fact cost some more.
- A taken jump costs 7+m clocks on the 386: m counts the next instruction's
  components (each prefix, opcode and ModR/M or SIB byte one, the whole
  displacement one, the whole immediate one). Prefixes cost no clock on the
  386 and one each on the 486 (a REP prefix is part of its instruction).
- A repeated string instruction over n bytes costs its published a+b*n, a
  run of n given by the count loaded into CX before it, else a whole page.
- Every frame byte is one 8-bit ISA memory cycle of 720 ns (six clocks of an
  8.33 MHz bus clock: the 8-bit device's standard four wait states), on
  every machine; conventional memory has no wait states.
- A frame load stalls the CPU for the whole ISA cycle instead of its own
  zero-wait cycle. A frame store either stalls it the same way (the upper
  figure) or is posted, so that the CPU goes on while the bus is busy and
  the next frame access waits for it (the lower figure): a loop takes at
  least one ISA cycle per frame access either way.
- The run time counts the loops only: a run is 4 fill passes and one
  address-XOR-data pass over 8 banks of 32 pages of 16,384 bytes, each pass
  writing and then verifying every byte; the page selects, key polls and the
  progress panel between the pages are left out. The default test is 3 runs.
- The thorough test's march (/T) runs an op loop for each byte: its figures
  are those of one op, a write or a read, without the loop over the bytes
  around it, so its estimate is a lower bound. Its accesses come from the
  build's own MARCH table; the pauses between its elements are left out.
"""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_inner_loops  # noqa: E402

ISA_CYCLE_NS = 720.0
PAGE_BYTES = 16384
PAGES_PER_PASS = 8 * 32
FILL_PASSES, ADDR_DATA_PASSES, DEFAULT_RUNS = 4, 1, 3

# name, CPU clock (MHz), the clock table, bus clocks of a zero-wait cycle in
# CPU clocks.
MACHINES = [("386SX-16", 16.0, "386", 2), ("386DX-33", 33.0, "386", 2),
            ("486DX2-66", 66.0, "486", 4)]

# The loops of a run, by kind: which functions hold them and how many bytes
# of a run each kind touches.
KINDS = [
    ("fill write", re.compile(r"write_fill|\d+plat_far_fillP"), FILL_PASSES),
    ("fill verify", re.compile(r"verify_fill|\d+plat_far_scanP"), FILL_PASSES),
    ("addr^data write", re.compile(r"write_addr_data|plat_far_fill_xor"), ADDR_DATA_PASSES),
    ("addr^data verify", re.compile(r"verify_addr_data|plat_far_scan_xor"), ADDR_DATA_PASSES),
]
# The thorough test's march: each op of an element on one byte is a turn of
# its innermost loop, a write or a read.
MARCH_HOME = re.compile(r"march_page")
BANK_BYTES = 32 * PAGE_BYTES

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
STRING = re.compile(r"^(rep[a-z]*\s+)?(stos|lods|movs|scas|cmps)[bwl]?\b")


def disassemble(elf):
    """Every function's instructions: address, text and raw bytes."""
    out = subprocess.run(["objdump", "-d", "-m", "i8086", "--insn-width=16", elf],
                         check=True, capture_output=True, text=True).stdout
    functions, current = {}, None
    for line in out.splitlines():
        m = re.match(r"^[0-9a-f]+ <([^>]+)>:$", line)
        if m:
            current = functions.setdefault(m.group(1), [])
            continue
        m = re.match(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t(.*)$", line)
        if current is not None and m:
            raw = bytes(int(b, 16) for b in m.group(2).split())
            current.append((int(m.group(1), 16), re.sub(r"\s+", " ", m.group(3).strip()), raw))
    return functions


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
    s = STRING.match(text)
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
        jump = dos_inner_loops.JUMP.match(ins[1])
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
            m = dos_inner_loops.JUMP.match(ins[1])
            target = int(m.group(2), 16) if m else None
            if m and target in index and target > ins[0]:
                if ins[1].startswith("jmp"):
                    i = index[target]
                    continue
                stack.append((index[target], path))
            i += 1
    return paths


def march_accesses(elf):
    """Writes and reads per byte and background of the build's MARCH table
    (elements of: descending, op count, three ops of kind and inversion, a
    pause flag), and the number of backgrounds; None without a march."""
    symbols = subprocess.run(["nm", "-S", elf], check=True, capture_output=True,
                             text=True).stdout
    found = {}
    for line in symbols.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[3] in ("MARCH", "THOROUGH_BACKGROUND_BYTES"):
            found[parts[3]] = (int(parts[0], 16), int(parts[1], 16))
    if len(found) < 2:
        return None
    dump = subprocess.run(["objdump", "-s", "-j", ".data", elf], check=True,
                          capture_output=True, text=True).stdout
    memory = {}
    for line in dump.splitlines():
        m = re.match(r"^ ([0-9a-f]+) ((?:[0-9a-f]{2,8} ){1,4})", line)
        if m:
            data = bytes.fromhex("".join(m.group(2).split()))
            for k, byte in enumerate(data):
                memory[int(m.group(1), 16) + k] = byte
    start, size = found["MARCH"]
    table = bytes(memory.get(start + k, 0) for k in range(size))
    writes = reads = 0
    for e in range(size // 9):
        element = table[9 * e:9 * e + 9]
        for op in range(element[1]):
            if element[2 + 2 * op] == 1:  # MARCH_WRITE
                writes += 1
            else:
                reads += 1
    return writes, reads, found["THOROUGH_BACKGROUND_BYTES"][1]


def print_march(functions, elf):
    """The march's op loop: each way through it with a frame access. True
    when an instruction has no clock count."""
    march = march_accesses(elf)
    failed = False
    for name, code in sorted(functions.items()):
        if not MARCH_HOME.search(name):
            continue
        plain = [(a, t) for a, t, _ in code]
        raw = {a: r for a, _, r in code}
        runs = dos_inner_loops.string_accesses(plain)
        per_op = {}
        for loop in dos_inner_loops.inner_loops(plain):
            for path in all_paths([(a, t, raw[a]) for a, t in loop]):
                _, stores, loads = dos_inner_loops.frame_bytes([(a, t) for a, t, _ in path],
                                                              runs)
                if stores + loads != 1:
                    continue
                op = "write" if stores else "read"
                try:
                    figures = {tb: price_loop(tb, path, runs)[0] for tb in ("386", "486")}
                except Unpriced as e:
                    print(f"FAIL: no clock count for '{e}' in {name}")
                    failed = True
                    continue
                print(f"thorough march {op} op at {path[0][0]:#06x} in {name}: {len(path)} "
                      f"instructions, {figures['386']} clocks an access on a 386, "
                      f"{figures['486']} on a 486 (the loop over the bytes not counted)")
                for machine, mhz, table, bus_clocks in MACHINES:
                    cpu_ns = figures[table] * 1000.0 / mhz
                    stall = ISA_CYCLE_NS - bus_clocks * 1000.0 / mhz
                    lower = max(cpu_ns + (stall if op == "read" else 0), ISA_CYCLE_NS)
                    upper = cpu_ns + stall
                    bound = "under" if cpu_ns < ISA_CYCLE_NS else "OVER"
                    print(f"    {machine:10s} {figures[table]:6.2f} clocks  CPU {cpu_ns:6.1f} ns "
                          f"an access  with the bus {lower:6.1f}-{upper:6.1f} ns  (CPU {bound} "
                          f"the bus cycle)")
                    slot = per_op.setdefault(op, {}).setdefault(machine, [0.0, 0.0])
                    slot[0], slot[1] = max(slot[0], lower), max(slot[1], upper)
        if march and "write" in per_op and "read" in per_op:
            writes, reads, backgrounds = march
            card_bytes = 8 * BANK_BYTES * backgrounds
            print(f"the thorough test's march: {writes} writes and {reads} reads a byte for each "
                  f"of {backgrounds} backgrounds; the bus alone "
                  f"{card_bytes * (writes + reads) * ISA_CYCLE_NS * 1e-9:.1f} s for eight banks")
            for machine, _, _, _ in MACHINES:
                w, r = per_op["write"][machine], per_op["read"][machine]
                lower = card_bytes * (writes * w[0] + reads * r[0]) * 1e-9
                upper = card_bytes * (writes * w[1] + reads * r[1]) * 1e-9
                print(f"{machine:10s} estimated: the march over eight banks at least "
                      f"{lower:6.1f}-{upper:6.1f} s, the pauses not counted")
    return failed


def main():
    args = sys.argv[1:]
    if not args:
        sys.exit(__doc__)
    elf, check, bus_bound = args[0], "--check" in args, None
    if "--bus-bound" in args:
        bus_bound = args[args.index("--bus-bound") + 1]
    functions = disassemble(elf)
    loops = find_loops(functions)
    failed = False
    totals = {m: [0.0, 0.0] for m, _, _, _ in MACHINES}
    print(f"ISA frame cycle {ISA_CYCLE_NS:.0f} ns; clocks per frame byte (zero wait states), "
          "CPU time per byte, and time per byte with the ISA cycles (stores posted - not posted)")
    for kind, _, passes in KINDS:
        if not loops[kind]:
            print(f"FAIL: no {kind} loop found")
            failed = True
            continue
        worst = {}
        for name, body, runs in loops[kind]:
            _, stores, loads = dos_inner_loops.frame_bytes([(a, t) for a, t, _ in body], runs)
            if stores + loads == 0:
                continue
            try:
                figures = {tb: price_loop(tb, body, runs) for tb in ("386", "486")}
            except Unpriced as e:
                print(f"FAIL: no clock count for '{e}' in {name}")
                failed = True
                continue
            c386, loads, stores = figures["386"]
            nbytes = loads + stores
            if nbytes == 0:
                continue
            print(f"{kind} loop at {body[0][0]:#06x} in {name}: {len(body)} instructions, "
                  f"{nbytes} frame bytes a turn, {c386 / nbytes:.2f} clocks a byte on a 386, "
                  f"{figures['486'][0] / nbytes:.2f} on a 486")
            for machine, mhz, table, bus_clocks in MACHINES:
                clocks = figures[table][0] / nbytes
                cpu_ns = clocks * 1000.0 / mhz
                own = bus_clocks * 1000.0 / mhz  # the zero-wait cycle the ISA one replaces
                stall = ISA_CYCLE_NS - own
                load_ns = cpu_ns + (loads / nbytes) * stall
                upper = cpu_ns + stall
                lower = max(load_ns, ISA_CYCLE_NS)
                bound = "under" if cpu_ns < ISA_CYCLE_NS else "OVER"
                print(f"    {machine:10s} {clocks:6.2f} clocks  CPU {cpu_ns:6.1f} ns a byte  "
                      f"with the bus {lower:6.1f}-{upper:6.1f} ns  (CPU {bound} the bus cycle)")
                w = worst.setdefault(machine, [0.0, 0.0])
                w[0], w[1] = max(w[0], lower), max(w[1], upper)
                if bus_bound == machine and cpu_ns >= ISA_CYCLE_NS:
                    print(f"FAIL: {cpu_ns:.1f} ns of CPU time a byte on the {machine} is not "
                          f"below the ISA cycle of {ISA_CYCLE_NS:.0f} ns")
                    failed = True
        run_bytes = passes * PAGES_PER_PASS * PAGE_BYTES
        for machine, (lower, upper) in worst.items():
            totals[machine][0] += run_bytes * lower * 1e-9
            totals[machine][1] += run_bytes * upper * 1e-9
    floor = (FILL_PASSES + ADDR_DATA_PASSES) * 2 * PAGES_PER_PASS * PAGE_BYTES * ISA_CYCLE_NS * 1e-9
    print(f"the bus alone: {floor:.1f} s an eight-bank run, {floor * DEFAULT_RUNS:.1f} s the "
          f"default test ({DEFAULT_RUNS} runs)")
    for machine, (lower, upper) in totals.items():
        print(f"{machine:10s} estimated: one eight-bank run {lower:6.1f}-{upper:6.1f} s, "
              f"the default test {lower * DEFAULT_RUNS:6.1f}-{upper * DEFAULT_RUNS:6.1f} s")
    failed |= print_march(functions, elf)
    if check and failed:
        sys.exit(1)


main()
