#!/usr/bin/env python3
"""The clock model reads the thorough test's MARCH table by the names of its
records' fields, not by their offsets: a copy of the build's table, with the
fields of MarchElement and MarchOp in another order (and the op kinds'
values swapped), compiled as the DOS build compiles, must read as the same
march. Usage: march_layout_test.py ELF CXX"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import dos_clock_model  # noqa: E402

SOURCE = """#include <stdint.h>
enum MarchOpKind : uint8_t {{ MARCH_WRITE = 7, MARCH_READ = 3 }};
struct MarchOp {{ uint8_t inverted; uint8_t spare; uint8_t kind; }};
struct MarchElement {{
    uint8_t pause_after;
    MarchOp ops[{ops}];
    uint16_t op_count;
    uint8_t background;
    uint8_t descending;
}};
extern const MarchElement MARCH[{count}] = {{
{rows}
}};
"""


def main():
    elf, cxx = sys.argv[1:3]
    march = dos_clock_model.march_elements(elf)
    if not march:
        sys.exit(f"FAIL: no march in {elf}")
    most = max(len(e["ops"]) for e in march) + 2
    rows = []
    for e in march:
        ops = ", ".join(f"{{{int(inv)}, 0, {'MARCH_WRITE' if w else 'MARCH_READ'}}}"
                        for w, inv in e["ops"])
        rows.append(f"    {{0, {{{ops}}}, {len(e['ops'])}, 0, {int(e['down'])}}},")
    with tempfile.TemporaryDirectory() as tmp:
        source, obj = os.path.join(tmp, "march.cpp"), os.path.join(tmp, "march.o")
        open(source, "w").write(SOURCE.format(ops=most, count=len(march), rows="\n".join(rows)))
        subprocess.run([cxx, "-m16", "-march=i386", "-ffreestanding", "-std=c++17", "-g", "-Os",
                        "-c", source, "-o", obj], check=True)
        reordered = dos_clock_model.march_elements(obj)
    if reordered != march:
        print("FAIL: the reordered table reads as another march:")
        print(f"  build's:   {march}")
        print(f"  reordered: {reordered}")
        sys.exit(1)
    print(f"ok: the march of {len(march)} elements reads the same with its fields reordered")


main()
