#!/usr/bin/env bash
# The bench's window under a virtual X server of each section's own
# (Xvfb): a --keys KEY@result ends the result screen by itself, Ctrl+Alt+S
# saves a screenshot and Ctrl+Alt+B switches the bus speed, SIGINT at the
# result screen ends the run with 130; a display that does not answer is a
# headless run; a window that goes away ends the run cleanly. Arguments: the
# bench, the helper that asks a window to close, and the section to run (all
# of them when none is given).
set -u
bench="$1"
close_request="$2"
. "$(dirname "$0")/../checks.sh"

# Waits until FILE holds TEXT (or 60 s have passed, or process PID, when
# given, has ended without it).
wait_for() {
    local file=$1 text=$2 pid=${3:-}
    for _ in $(seq 600); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null && ! grep -qF -- "$text" "$file" && return 1
        sleep 0.1
    done
    return 1
}

# A private X server, on a display number of its own; sets xpid and xdisplay.
# Without -noreset it would reset whenever its last client left (an
# xdotool call), dropping a run's connection that came in meanwhile.
start_x() {
    rm -f "$tmp/xdisplay"
    Xvfb -displayfd 5 -nolisten tcp -noreset -screen 0 1280x1024x24 5>"$tmp/xdisplay" \
        2>/dev/null &
    xpid=$!
    for _ in $(seq 600); do
        [ -s "$tmp/xdisplay" ] && break
        sleep 0.1
    done
    xdisplay=":$(cat "$tmp/xdisplay")"
}

# The display of a section's windows: a private X server of its own (one
# for all the sections of a whole run), stopped at exit.
use_own_x() {
    [ -n "${own_display:-}" ] && return
    start_x
    own_display=$xdisplay
    own_xpid=$xpid
    export DISPLAY=$own_display
    trap 'kill "$own_xpid" 2>/dev/null; rm -rf "$tmp"' EXIT
}

# make_go WAY: the window goes away: the user closes it, another client
# destroys it, the window manager kills its connection, the server dies.
make_go() {
    local window
    window=$(DISPLAY=$xdisplay timeout 60 xdotool search --sync --name "BANKTEST on the bench" |
             head -1)
    case $1 in
        close) DISPLAY=$xdisplay "$close_request" "$window" ;;
        destroy) DISPLAY=$xdisplay xdotool windowclose "$window" ;;
        kill) DISPLAY=$xdisplay xdotool windowkill "$window" ;;
        server) kill "$xpid" ;;
    esac
}

section_dead_display() {
    # A display set but not answering: headless at full speed, with the
    # picture saved, never the graphics library's invisible window.
    dead_x=77
    while [ -e "/tmp/.X11-unix/X$dead_x" ]; do dead_x=$((dead_x + 1)); done
    for display in "DISPLAY=:$dead_x" "WAYLAND_DISPLAY=$tmp/no-compositor"; do
        env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$tmp" "$display" timeout 60 "$bench" \
            --screenshot "$tmp/dead.png" -- /R:1 >/dev/null 2>"$tmp/dead.err"
        status=$?
        [ "$status" -eq 0 ] && grep -qF "running headless" "$tmp/dead.err" && [ -s "$tmp/dead.png" ] ||
            fail "$display: status $status, $(cat "$tmp/dead.err")"
        grep -qF "press a key" "$tmp/dead.err" && fail "$display: a wait for a key in no window"
        rm -f "$tmp/dead.png"
    done
}

section_result_key() {
    use_own_x
    # A windowed run with its report redirected ends by itself with a result key.
    timeout 60 "$bench" --bus-speed max --keys enter@result --fault 2:float -- /R:1 \
        >"$tmp/report.txt" 2>"$tmp/result.err"
    status=$?
    [ "$status" -eq 1 ] && grep -qF "Bank 2  U4  1.5M : 2095104 errors" "$tmp/report.txt" ||
        fail "--keys enter@result in a window: status $status, $(cat "$tmp/result.err")"
    grep -qF "press a key in the window" "$tmp/result.err" &&
        fail "the window waited for a key although --keys enter@result was given"
}

section_libraries() {
    use_own_x
    # A native run in a window loads the window's module and the graphics
    # library, and neither the CPU emulator nor GL (whose requests on a
    # destroyed window end the process).
    libraries=$(LD_DEBUG=libs timeout 60 "$bench" --bus-speed max --keys enter@result --card banks=1 \
        -- /R:1 2>&1 >/dev/null |
        sed -n 's%.*calling init: .*/\(libunicorn\|libSDL2\|libGL[A-Za-z]*\|banktest-[a-z]*\).*%\1%p' |
        sort -u | tr '\n' ' ')
    [ "$libraries" = "banktest-window libSDL2 " ] ||
        fail "a run in a window started '$libraries', want the window's module and libSDL2"
}

section_bench_keys() {
    use_own_x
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
}

# At the wait for the key that ends the result screen, after the test, a
# signal or the time limit ends the wait as a closed window does: the run
# keeps the program's code, report and results. The native and the DOS
# program alike; each case is a name, how the wait ends, then bench words.
# The cases of a section run side by side; each leaves NAME.failed when it
# failed. A time limit that comes before the result screen (a slow hour of
# the machine) cuts the run short: the case tries again with twice the
# limit, from 2 s up to 32 s.
result_wait_case() {
    local name=$1 how=$2 words=$3 pid status ended limit=2 limit_words=""
    for (( ; ; limit *= 2)); do
        [ "$how" = limit ] && limit_words="--max-seconds $limit"
        # shellcheck disable=SC2086
        "$bench" --bus-speed max --card banks=1 --results "$tmp/$name.json" $limit_words $words \
            -- /R:1 >"$tmp/$name.out" 2>"$tmp/$name.err" &
        pid=$!
        wait_for "$tmp/$name.err" "press a key in the window" $pid && break
        wait "$pid"
        status=$?
        [ "$how" = limit ] && [ "$status" -eq 75 ] && [ $limit -lt 32 ] && continue
        echo "no wait at the result screen ($words): status $status" >"$tmp/$name.failed"
        return
    done
    if [ "$how" = limit ]; then
        ended="the time limit of $limit s"
    else
        kill -"$how" "$pid"
        ended="SIG$how ended the wait for a key"
    fi
    wait "$pid"
    status=$?
    [ "$status" -eq 1 ] && grep -qF "exit 1 (errors found: 5 errors in all)" "$tmp/$name.err" &&
        grep -qF "$ended" "$tmp/$name.err" && grep -qF "Bank 0  U2" "$tmp/$name.out" &&
        grep -qF '"outcome": "errors found"' "$tmp/$name.json" ||
        echo "$how at the result screen ($words): status $status, $(cat "$tmp/$name.err")" \
            >"$tmp/$name.failed"
}

# Runs the cases given (NAME|HOW|WORDS each) side by side and fails for each
# that failed.
result_wait_cases() {
    local entry name how words pids=()
    for entry in "$@"; do
        IFS='|' read -r name how words <<<"$entry"
        result_wait_case "$name" "$how" "$words" &
        pids+=($!)
    done
    wait "${pids[@]}"
    for entry in "$@"; do
        name=${entry%%|*}
        [ -e "$tmp/$name.failed" ] && fail "$(cat "$tmp/$name.failed")"
    done
}

section_result_screen_signals() {
    use_own_x
    result_wait_cases "int|INT|--fault 0:flip:0x10:0x01" "term|TERM|--dos --fault 0:flip:0x10:0x01"
}

section_result_screen_time_limits() {
    use_own_x
    result_wait_cases "native_limit|limit|--fault 0:flip:0x10:0x01" \
        "dos_limit|limit|--dos --fault 0:flip:0x10:0x01"
}

# In the middle of the test the run ends with 130, the summary and the
# results file saying so; at the result screen of a failed run the wait
# ends, and the report and the banks' states are kept. Each run on an X
# server of its own (the window goes away with it in one way).
WAYS=(
    "close|the window was closed"
    "destroy|the window was destroyed"
    "kill|the display connection was lost"
    "server|the display connection was lost"
)

section_window_gone_in_the_test() {
    local entry way how
    for entry in "${WAYS[@]}"; do
        IFS='|' read -r way how <<<"$entry"
        start_x
        DISPLAY=$xdisplay "$bench" --card banks=0xFF --results "$tmp/mid.json" -- 99 \
            >/dev/null 2>"$tmp/mid.err" &
        pid=$!
        make_go "$way"
        wait "$pid"
        status=$?
        [ "$status" -eq 130 ] &&
            grep -qF "exit 130 (window closed before the end: $how)" "$tmp/mid.err" &&
            grep -qF '"outcome": "window closed before the end"' "$tmp/mid.json" ||
            fail "$way in the middle of the test: status $status, $(cat "$tmp/mid.err")"
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
        rm -f "$tmp"/mid.*
    done
}

section_window_gone_at_the_result_screen() {
    local entry way how
    for entry in "${WAYS[@]}"; do
        IFS='|' read -r way how <<<"$entry"
        start_x
        DISPLAY=$xdisplay "$bench" --bus-speed max --fault 2:float --results "$tmp/end.json" \
            -- /R:1 >"$tmp/end.txt" 2>"$tmp/end.err" &
        pid=$!
        wait_for "$tmp/end.err" "press a key in the window" ||
            fail "$way: no wait at the result screen"
        make_go "$way"
        wait "$pid"
        status=$?
        [ "$status" -eq 1 ] && grep -qF "$how at a key wait" "$tmp/end.err" &&
            grep -qF "Bank 2  U4  1.5M : 2095104 errors" "$tmp/end.txt" &&
            grep -qF '"bank": 2, "installed": true, "state": "failed"' "$tmp/end.json" ||
            fail "$way at the result screen: status $status, $(cat "$tmp/end.err")"
        kill "$xpid" 2>/dev/null
        wait "$xpid" 2>/dev/null
        rm -f "$tmp"/end.*
    done
}

section_server_gone_as_the_window_opens() {
    # The X server dies as soon as the window appears, mostly while the window
    # is still being opened: the run ends as in the middle of the test, never
    # headless.
    start_x
    DISPLAY=$xdisplay "$bench" --card banks=0xFF --results "$tmp/open.json" -- 99 >/dev/null \
        2>"$tmp/open.err" &
    pid=$!
    for _ in $(seq 3000); do
        DISPLAY=$xdisplay xdotool search --name "BANKTEST on the bench" >/dev/null 2>&1 && break
        kill -0 "$pid" 2>/dev/null || break
    done
    kill "$xpid"
    wait "$xpid" 2>/dev/null
    wait "$pid"
    status=$?
    [ "$status" -eq 130 ] &&
        grep -qF "exit 130 (window closed before the end: the display connection was lost)" \
            "$tmp/open.err" &&
        grep -qF '"outcome": "window closed before the end"' "$tmp/open.json" ||
        fail "the server gone as the window appears: status $status, $(cat "$tmp/open.err")"
}

run_sections "${3:-}"
finish "window"
