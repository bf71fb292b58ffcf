#!/usr/bin/env bash
# The bench's window under a virtual X server (run through xvfb-run): a
# --keys KEY@result ends the result screen by itself, Ctrl+Alt+S saves a
# screenshot and Ctrl+Alt+B switches the bus speed, SIGINT at the result
# screen ends the run with 130. Argument: the bench.
set -u
bench="$1"
. "$(dirname "$0")/../checks.sh"

# Waits until FILE holds TEXT (or 60 s have passed).
wait_for() {
    local file=$1 text=$2
    for _ in $(seq 600); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# A windowed run with its report redirected ends by itself with a result key.
timeout 60 "$bench" --bus-speed max --keys enter@result --fault 2:float -- /R:1 \
    >"$tmp/report.txt" 2>"$tmp/result.err"
status=$?
[ "$status" -eq 1 ] && grep -qF "Bank 2  U4  1.5M : 2095104 errors" "$tmp/report.txt" ||
    fail "--keys enter@result in a window: status $status, $(cat "$tmp/result.err")"
grep -qF "press a key in the window" "$tmp/result.err" &&
    fail "the window waited for a key although --keys enter@result was given"

# The bench's keys in the window, while a long test runs.
"$bench" --card banks=0xFF -- 99 >/dev/null 2>"$tmp/keys.err" &
pid=$!
window=$(timeout 60 xdotool search --sync --name "BANKTEST on the bench" | head -1)
xdotool windowactivate --sync "$window" 2>/dev/null
xdotool key --window "$window" ctrl+alt+s
wait_for "$tmp/keys.err" "screenshot saved to" || fail "Ctrl+Alt+S saved no screenshot"
xdotool key --window "$window" ctrl+alt+b
wait_for "$tmp/keys.err" "bus speed max" || fail "Ctrl+Alt+B did not switch to max"
kill -TERM "$pid"
wait "$pid"
status=$?
[ "$status" -eq 143 ] || fail "SIGTERM in a window: status $status"
shot=$(sed -n 's/^bench: screenshot saved to //p' "$tmp/keys.err")
if [ -n "$shot" ]; then
    [ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' ')" = "89504e470d0a1a0a" ] ||
        fail "$shot is not a PNG"
    rm -f "$shot"
fi

# SIGINT while the window waits for the key that ends the result screen.
"$bench" --bus-speed max --card banks=1 -- /R:1 >/dev/null 2>"$tmp/int.err" &
pid=$!
wait_for "$tmp/int.err" "press a key in the window" || fail "no wait at the result screen"
kill -INT "$pid"
wait "$pid"
status=$?
[ "$status" -eq 130 ] && grep -qF "exit 130 (interrupted by SIGINT)" "$tmp/int.err" ||
    fail "SIGINT at the result screen: status $status, $(cat "$tmp/int.err")"

finish "window"
