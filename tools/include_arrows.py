#!/usr/bin/env python3
"""Checks the include arrows of the program, the bench and the tools against
the list in docs/development.md ("Which folder includes which"): every
`#include "..."` of a file in a listed folder must name a file of its own
folder or one the folder's line allows, and no two units (a source and its
header, by path without the extension) may include each other, directly or
through others, so that no circle stands between or inside folders.
Prints each arrow the list does not allow and each circle, with the file and
line of each include; exits 1 when there is one.
Usage: include_arrows.py [ROOT]   (ROOT: the tree, by default this one)"""
import os
import re
import sys

DOC = "docs/development.md"
BEGIN = "<!-- include arrows"
END = "<!-- end of include arrows -->"
SOURCES = (".h", ".cpp", ".S")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# `- `folder/` → `other/`, `a/file.h`` or `- `folder/` → nothing`
LINE = re.compile(r"^- `([^`]+/)` → (.*)$")


def read_arrows(root):
    """The list: {folder: [allowed folder or file, ...]}, in the doc's order."""
    text = open(os.path.join(root, DOC), encoding="utf-8").read()
    start, end = text.find(BEGIN), text.find(END)
    if start < 0 or end < start:
        sys.exit(f"FAIL: no list of include arrows in {DOC} (between '{BEGIN}' and '{END}')")
    arrows = {}
    for number, line in enumerate(text[start:end].splitlines()[1:], 1):
        if not line.strip():
            continue
        m = LINE.match(line.strip())
        if not m:
            sys.exit(f"FAIL: {DOC}: a line of the include arrows that is not "
                     f"'- `folder/` → `other/`, ...': {line.strip()}")
        folder, targets = m.group(1), m.group(2).strip()
        arrows[folder] = [] if targets == "nothing" else re.findall(r"`([^`]+)`", targets)
    return arrows


def folder_of(path, arrows):
    """The longest listed folder that holds `path`, or None."""
    best = None
    for folder in arrows:
        if path.startswith(folder) and (best is None or len(folder) > len(best)):
            best = folder
    return best


def allowed(include, own, arrows):
    if include.startswith(own) and folder_of(include, arrows) == own:
        return True
    for target in arrows[own]:
        if target.endswith("/") and include.startswith(target):
            return True
        if include == target:
            return True
    return False


def sources(root, arrows):
    for folder in arrows:
        top = os.path.join(root, folder)
        for directory, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SOURCES):
                    path = os.path.relpath(os.path.join(directory, name), root)
                    if folder_of(path, arrows) == folder:
                        yield path


def includes(root, path):
    """(line number, the included file's path from the root) of each
    #include "...": a path from the root, or else one beside the file."""
    for number, line in enumerate(open(os.path.join(root, path), encoding="utf-8",
                                       errors="replace"), 1):
        m = INCLUDE.match(line)
        if not m:
            continue
        name = m.group(1)
        beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
        if not os.path.exists(os.path.join(root, name)) and os.path.exists(
                os.path.join(root, beside)):
            name = beside
        yield number, name


def unit(path):
    return os.path.splitext(path)[0]


def circles(edges):
    """The groups of two or more units that reach each other (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for other in sorted(edges.get(node, {})):
            if other not in index:
                visit(other)
                low[node] = min(low[node], low[other])
            elif other in on_stack:
                low[node] = min(low[node], index[other])
        if low[node] == index[node]:
            group = []
            while True:
                other = stack.pop()
                on_stack.discard(other)
                group.append(other)
                if other == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(edges):
        if node not in index:
            visit(node)
    return groups


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    arrows = read_arrows(root)
    wrong = []
    edges = {}  # unit -> {unit: "file:line"}
    files = 0
    for path in sources(root, arrows):
        files += 1
        own = folder_of(path, arrows)
        for number, name in includes(root, path):
            where = f"{path}:{number}"
            target = folder_of(name, arrows)
            if target is None and not os.path.exists(os.path.join(root, name)):
                continue  # a generated file or one of the build's
            if not allowed(name, own, arrows):
                wrong.append(f"{where}: {own} may not include {name}")
            if unit(name) != unit(path):
                edges.setdefault(unit(path), {}).setdefault(unit(name), where)
    for group in circles(edges):
        members = set(group)
        lines = [f"  {edges[a][b]}: {a} -> {b}" for a in group for b in sorted(edges.get(a, {}))
                 if b in members]
        wrong.append("a circle of includes between " + ", ".join(group) + ":\n" +
                     "\n".join(lines))
    if wrong:
        print("FAIL: includes that the arrows of docs/development.md do not allow:")
        print("\n".join(wrong))
        sys.exit(1)
    print(f"ok: {files} files in {len(arrows)} folders include only what the arrows allow, "
          "with no circle")


main()
