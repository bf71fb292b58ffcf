#!/usr/bin/env bash
# The bench executable as a user runs it: its exit status is the program's
# exit code, 64 for a bad bench option with a message naming the word.
set -u
bench="$1"
failures=0

# expect STATUS PATTERN STREAM -- bench words...
expect() {
    local want=$1 pattern=$2 stream=$3
    shift 4
    local out err status
    out=$(mktemp) err=$(mktemp)
    "$bench" "$@" >"$out" 2>"$err"
    status=$?
    local text
    if [ "$stream" = stdout ]; then text=$(cat "$out"); else text=$(cat "$err"); fi
    if [ "$status" -ne "$want" ] || ! grep -qF -- "$pattern" <<<"$text"; then
        echo "FAIL: bench $* -> status $status (want $want), $stream lacks '$pattern'"
        echo "  stdout: $(head -c 300 "$out")"
        echo "  stderr: $(head -c 300 "$err")"
        failures=$((failures + 1))
    fi
    rm -f "$out" "$err"
}

expect 64 "'--bogus'" stderr -- --bogus
expect 64 "'1:dead'" stderr -- --fault 1:float --fault 1:dead
expect 64 "'banks=0x100'" stderr -- --card banks=0x100
expect 64 "'--keys'" stderr -- --keys
# Words a DOS command line cannot carry are refused for both builds.
long_word=$(printf 'x%.0s' $(seq 1 126))
for mode in "" --dos; do
    expect 64 "'/R:1 /B300'" stderr -- $mode -- "/R:1 /B300"
    expect 64 "'$long_word'" stderr -- $mode -- "$long_word"
done
expect 0 "Usage: ./run" stdout -- --help
expect 0 "Usage: BANKTEST [/Bxxx] [/R:n | n]" stdout -- -- /?
expect 1 "No KX77 MEMORIX card found in system." stdout -- --no-card
expect 1 "No KX77 card found at 0x208." stdout -- /B208
expect 2 "Card at 0x268 has legacy firmware (BUILD_ID=0x07)." stdout -- --card build=7
expect 3 "Card at 0x268: no page frame detected." stdout -- --card frame=none
expect 4 "exit 4 (aborted)" stderr -- --screenshot none --card banks=1 --keys esc@pages=10 -- /R:1
expect 0 "exit 0 (PASS)" stderr -- --screenshot none --card banks=1 -- /R:1
expect 1 "Bank 1  U3  1.0M : 5 errors" stdout -- --screenshot none --card banks=3 --fault 1:flip:0x10:0x01 /R:1
expect 64 "'D000'" stderr -- --ram D000
expect 64 "'ce-short:1:1'" stderr -- --card-fault ce-short:1:1
# A stuck data line and a bank that dies in the second run reach the program.
expect 1 "Bank 0  U2" stdout -- --screenshot none --card banks=1 --card-fault data-bit:3:low /R:1
expect 1 "Bank 1  U3" stdout -- --screenshot none --card banks=3 --fault 1:dead@pages=330 /R:2

if [ "$failures" -ne 0 ]; then
    echo "$failures bench command line check(s) failed"
    exit 1
fi
echo "all bench command line checks passed"
