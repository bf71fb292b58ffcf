#!/usr/bin/env python3
"""The deepest stack a DOS program of this tree can reach, from the call
graph and per-function stack use that gcc writes with -fcallgraph-info=su
(a .ci file beside each object; name the program's objects, or a folder
to take every .ci below it). Indirect calls go to the functions named
with --indirect. Usage:
  dos_stack_depth.py ROOT OBJECT... [--indirect NAME ...] [--check ELF MARGIN]
With --check it fails unless the deepest chain plus MARGIN bytes (for the
BIOS, DOS and interrupt handlers that run on the program's stack) fits in
the stack the linker script reserves (__stack_top - __stack_floor in ELF)."""
import argparse
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import dos_elf  # noqa: E402

NODE = re.compile(r'node: \{ title: "([^"]+)" label: "(.*?)"( shape : ellipse)? \}$')
EDGE = re.compile(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"')
USAGE = re.compile(r"\\n(\d+) bytes \(([a-z,]+)\)")


def call_graph_files(objects):
    for path in objects:
        if os.path.isdir(path):
            for root, _, files in os.walk(path):
                yield from (os.path.join(root, f) for f in files if f.endswith(".ci"))
        else:
            ci = re.sub(r"\.o$", ".ci", path)
            if os.path.exists(ci):  # assembler sources have none
                yield ci


def read_graph(objects):
    sizes, kinds, edges, indirect_callers, names = {}, {}, {}, set(), {}
    for ci in call_graph_files(objects):
        for line in open(ci):
            m = NODE.match(line.strip())
            if m and not m.group(3):
                u = USAGE.search(m.group(2))
                if u:
                    sizes[m.group(1)] = int(u.group(1))
                    kinds[m.group(1)] = u.group(2)
                    signature = m.group(2).split("\\n")[0]
                    short = re.search(r"(\w+)\(", signature)
                    names[m.group(1)] = short.group(1) if short else m.group(1)
                continue
            m = EDGE.match(line.strip())
            if m:
                if m.group(2) == "__indirect_call":
                    indirect_callers.add(m.group(1))
                else:
                    edges.setdefault(m.group(1), set()).add(m.group(2))
    return sizes, kinds, edges, indirect_callers, names


def resolve(name, sizes, names):
    """A node title from a function's plain name."""
    if name in sizes:
        return name
    found = [t for t in sizes if names[t] == name]
    if len(found) != 1:
        sys.exit(f"FAIL: {name} names {len(found)} functions")
    return found[0]


def deepest(root, sizes, kinds, edges):
    best = {}

    def visit(node, path):
        if node in path:
            sys.exit("FAIL: recursion: " + " -> ".join(path + [node]))
        if node in best:
            return best[node]
        if node not in sizes:
            sys.exit(f"FAIL: no stack use known for {node} (called from {path[-1]})")
        if kinds[node] == "dynamic":
            sys.exit(f"FAIL: {node} has an unbounded stack frame")
        below, chain = 0, []
        for callee in sorted(edges.get(node, ())):
            depth, callee_chain = visit(callee, path + [node])
            if depth > below:
                below, chain = depth, callee_chain
        best[node] = (sizes[node] + below, [node] + chain)
        return best[node]

    return visit(root, [])


def reserved_stack(elf):
    symbols = dos_elf.symbols(elf)
    return symbols["__stack_top"][0] - symbols["__stack_floor"][0]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root")
    parser.add_argument("objects", nargs="+")
    parser.add_argument("--indirect", nargs="*", default=[])
    parser.add_argument("--check", nargs=2, metavar=("ELF", "MARGIN"))
    args = parser.parse_args()
    sizes, kinds, edges, indirect_callers, names = read_graph(args.objects)
    targets = {resolve(n, sizes, names) for n in args.indirect}
    for caller in indirect_callers:
        if not targets:
            sys.exit(f"FAIL: {caller} calls through a pointer; name its targets with --indirect")
        edges.setdefault(caller, set()).update(targets)
    depth, chain = deepest(resolve(args.root, sizes, names), sizes, kinds, edges)
    print(f"deepest stack from {args.root}: {depth} bytes")
    for node in chain:
        print(f"  {sizes[node]:5d}  {names[node]}")
    if args.check:
        reserved, margin = reserved_stack(args.check[0]), int(args.check[1])
        print(f"reserved {reserved} bytes; needed {depth} + {margin} for BIOS, DOS and interrupts")
        if depth + margin > reserved:
            print("FAIL: the stack the linker script reserves is too small")
            sys.exit(1)


main()
