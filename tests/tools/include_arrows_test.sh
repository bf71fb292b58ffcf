#!/usr/bin/env bash
# The include check (tools/include_arrows.py) on the tree as it is, and on a
# small tree of its own with each kind of mistake planted: an include up a
# folder, an include of a folder the list does not name, and two units of
# one folder that include each other. Usage: include_arrows_test.sh SOURCE_DIR
set -u
source_dir=$1
python=${BANKTEST_PYTHON3:-python3}
. "$(dirname "$0")/../checks.sh"
check=$source_dir/tools/include_arrows.py

out=$("$python" "$check" "$source_dir" 2>&1) || fail "the tree itself: $out"

# top/ over low/ over base/; low/ may take base/ and one header of top/.
tree=$tmp/tree
mkdir -p "$tree/docs" "$tree/top" "$tree/low" "$tree/base"
cat >"$tree/docs/development.md" <<'DOC'
<!-- include arrows: read by tools/include_arrows.py -->
- `top/` → `low/`, `base/`
- `low/` → `top/records.h`, `base/`
- `base/` → nothing
<!-- end of include arrows -->
DOC
printf '#include "low/b.h"\n#include "base/c.h"\n' >"$tree/top/a.cpp"
printf '#include "base/c.h"\n' >"$tree/top/records.h"
printf '#include "top/records.h"\n#include "base/c.h"\n' >"$tree/low/b.h"
: >"$tree/base/c.h"
out=$("$python" "$check" "$tree" 2>&1) || fail "a tree whose arrows all go down: $out"

# Each mistake alone, in a copy of the sound tree: the words and the file
# and line that the report must name.
planted() {
    local name=$1 file=$2 text=$3 expected=$4
    rm -rf "$tmp/planted" && cp -r "$tree" "$tmp/planted"
    printf '%b' "$text" >>"$tmp/planted/$file"
    out=$("$python" "$check" "$tmp/planted" 2>&1)
    if [ $? -eq 0 ]; then
        fail "$name: not found"
    elif ! grep -qF -- "$expected" <<<"$out"; then
        fail "$name: the report does not say '$expected': $out"
    fi
}
planted "an include up a folder" base/c.h '#include "low/b.h"\n' \
    "base/c.h:1: base/ may not include low/b.h"
planted "a header of the folder above beyond the one allowed" low/b.h '#include "top/a.cpp"\n' \
    "low/b.h:3: low/ may not include top/a.cpp"
# low/d.cpp takes low/b.h, and low/b.h takes low/d.h: units b and d.
rm -rf "$tmp/planted" && cp -r "$tree" "$tmp/planted"
printf '#include "low/b.h"\n' >"$tmp/planted/low/d.cpp"
: >"$tmp/planted/low/d.h"
printf '#include "low/d.h"\n' >>"$tmp/planted/low/b.h"
out=$("$python" "$check" "$tmp/planted" 2>&1)
grep -qF "a circle of includes between low/b, low/d" <<<"$out" ||
    fail "two units that include each other: $out"
grep -qF "low/b.h:3: low/b -> low/d" <<<"$out" || fail "the circle's include lines: $out"
finish include_arrows
