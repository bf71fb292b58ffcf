#!/usr/bin/env bash
# Checks one run of a DOSBox session (see dosbox_session.sh): what it
# printed on standard output (byte for byte) and its exit code.
#   dosbox_check.sh WORKDIR N EXPECTED_TEXT EXPECTED_CODE
# EXPECTED_TEXT is a text file with LF line ends; the program must have
# printed it with CR LF line ends. A file whose name ends in .bin holds the
# bytes the program must print, as they are.
set -euo pipefail
workdir=$1 run=$2 expected_text=$3 expected_code=$4
tag=$(printf '%02d' "$run")
out=$workdir/c/O$tag.TXT level=$workdir/c/E$tag.TXT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$level" ] || fail "run $tag did not finish in the DOSBox session in $workdir"
# The command line as the batch file ran it, without its redirection.
command=$(grep -a " > O$tag.TXT" "$workdir/c/RUN.BAT" | sed "s/ > O$tag\.TXT\r\$//")

code=$(tr -d ' \r\n' <"$level")
expected=$workdir/expected$tag.txt
case $expected_text in
*.bin) cp "$expected_text" "$expected" ;;
*) sed 's/$/\r/' "$expected_text" >"$expected" ;;
esac
if ! cmp -s "$expected" "$out"; then
    echo "standard output differs from $expected_text (with CR LF line ends):" >&2
    echo "--- expected" >&2
    od -c "$expected" >&2
    echo "--- printed" >&2
    od -c "$out" >&2
    fail "$command: wrong output"
fi
[ "$code" = "$expected_code" ] || fail "$command: exit code $code, expected $expected_code"
echo "ok: $command printed $(wc -c <"$out") bytes as expected, exit code $code"
