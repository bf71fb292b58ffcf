#!/usr/bin/env bash
# Runs a DOS program on the bench's emulated CPU, with no card, and checks
# what it printed on standard output (byte for byte) and its exit code, as
# dosbox_check.sh does for a DOSBox run of the same program.
#   bench_check.sh BENCH PROGRAM EXPECTED_TEXT EXPECTED_CODE [WORD...]
# EXPECTED_TEXT is a text file with LF line ends; the program must have
# printed it with CR LF line ends.
set -uo pipefail
bench=$1 program=$2 expected_text=$3 expected_code=$4
shift 4
out=$(mktemp) expected=$(mktemp)
trap 'rm -f "$out" "$expected"' EXIT
"$bench" --headless --screenshot none --no-card --dos="$program" -- "$@" >"$out"
code=$?
sed 's/$/\r/' "$expected_text" >"$expected"
if ! cmp -s "$expected" "$out"; then
    echo "FAIL: $program $*: standard output differs from $expected_text (with CR LF line ends):" >&2
    od -c "$out" >&2
    exit 1
fi
if [ "$code" != "$expected_code" ]; then
    echo "FAIL: $program $*: exit code $code, expected $expected_code" >&2
    exit 1
fi
echo "ok: $program printed $(wc -c <"$out") bytes as expected, exit code $code"
