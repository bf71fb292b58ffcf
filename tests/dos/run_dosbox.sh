#!/usr/bin/env bash
# Runs one DOS program under DOSBox, headless, and checks what it printed on
# standard output (byte for byte) and its exit code.
#   run_dosbox.sh PROGRAM CONF WORKDIR EXPECTED_TEXT EXPECTED_CODE [ARGS...]
# EXPECTED_TEXT is a text file with LF line ends; the program must print it
# with CR LF line ends. The exit code is read back through an
# "if errorlevel" chain, since DOSBox itself always exits with 0.
set -euo pipefail
program=$1 conf=$2 workdir=$3 expected_text=$4 expected_code=$5
shift 5
args="$*"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$conf" ] || fail "no DOSBox configuration at $conf"
if ! command -v dosbox >/dev/null 2>&1; then
    echo "********************************************************************" >&2
    echo "DOSBOX IS MISSING: the DOS build cannot be checked on this machine." >&2
    echo "Install it (apt-get install dosbox) or run ./test, which does." >&2
    echo "********************************************************************" >&2
    exit 1
fi

rm -rf "$workdir"
mkdir -p "$workdir/c"
name=$(basename "$program")
cp "$program" "$workdir/c/$name"
{
    printf '@echo off\r\n'
    printf '%s %s > OUT.TXT\r\n' "$name" "$args"
    printf 'set EL=0\r\n'
    for n in $(seq 1 32); do printf 'if errorlevel %d set EL=%d\r\n' "$n" "$n"; done
    printf 'echo %%EL%% > EL.TXT\r\n'
} > "$workdir/c/RUN.BAT"

# HOME keeps DOSBox's own files inside the work directory.
status=0
HOME="$workdir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 60 dosbox -conf "$conf" -c "mount c \"$workdir/c\"" -c "c:" -c "call RUN.BAT" \
    -c "exit" > "$workdir/dosbox.log" 2>&1 || status=$?

if [ ! -f "$workdir/c/EL.TXT" ]; then
    echo "********************************************************************" >&2
    echo "DOSBOX DID NOT RUN THE PROGRAM (dosbox exit status $status)." >&2
    echo "The DOS build is unchecked. DOSBox said:" >&2
    cat "$workdir/dosbox.log" >&2
    echo "********************************************************************" >&2
    exit 1
fi

code=$(tr -d ' \r\n' < "$workdir/c/EL.TXT")
sed 's/$/\r/' "$expected_text" > "$workdir/expected.txt"
if ! cmp -s "$workdir/expected.txt" "$workdir/c/OUT.TXT"; then
    echo "standard output differs from $expected_text (with CR LF line ends):" >&2
    echo "--- expected" >&2
    od -c "$workdir/expected.txt" >&2
    echo "--- printed" >&2
    od -c "$workdir/c/OUT.TXT" >&2
    fail "$name $args: wrong output"
fi
[ "$code" = "$expected_code" ] || fail "$name $args: exit code $code, expected $expected_code"
echo "ok: $name $args printed $(wc -c < "$workdir/c/OUT.TXT") bytes as expected, exit code $code"
