# What the shell tests share (sourced): a temporary folder removed at exit,
# fail() that reports and counts a failed check, finish NAME, which ends the
# test with the count, the sections of a script, and a signal sent once the
# bench has its handlers.
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Python for the checks: BANKTEST_PYTHON3 (CTest passes the one the build
# found), else Debian's, before a version manager's shim on the PATH, which
# takes ten times as long to start (a quarter of a second a check).
python3() {
    local python=${BANKTEST_PYTHON3:-/usr/bin/python3}
    [ -x "$python" ] || python=$(type -P python3)
    "$python" "$@"
}

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures $1 check(s) failed"
        exit 1
    fi
    echo "all $1 checks passed"
}

# run_sections [NAME]: runs the check function section_NAME, or every
# section_* function of the script, in name order, when no name is given.
# CTest runs each section as a test of its own (banktest_script_parts in
# tests/CMakeLists.txt), so that a script's checks spread over the
# processors: a section keeps what it needs to itself.
run_sections() {
    local name
    if [ $# -gt 0 ] && [ -n "$1" ]; then
        if ! declare -F "section_$1" >/dev/null; then
            echo "no such section: $1"
            exit 2
        fi
        "section_$1"
        return
    fi
    for name in $(declare -F | sed -n 's/^declare -f section_//p'); do
        "section_$name"
    done
}

# wait_for_signal_handlers PID PROGRAM: waits until process PID runs
# PROGRAM (not the shell that forks it, which may catch the same signals for
# its traps) and catches SIGHUP, SIGINT and SIGTERM (the bench installs its
# handlers right before the run), or has ended; false when it ended first or
# took 30 s.
wait_for_signal_handlers() {
    local pid=$1 program mask tries
    program=$(realpath "$2")
    for ((tries = 0; tries < 3000; tries++)); do
        [ -e "/proc/$pid" ] || return 1
        if [ "$(readlink "/proc/$pid/exe" 2>/dev/null)" = "$program" ]; then
            mask=$(sed -n 's/^SigCgt:\s*//p' "/proc/$pid/status" 2>/dev/null) || return 1
            [ -n "$mask" ] || return 1
            # Bits 0, 1 and 14: SIGHUP, SIGINT, SIGTERM.
            (((0x$mask & 0x4003) == 0x4003)) && return 0
        fi
        sleep 0.01
    done
    return 1
}

# signal_when_ready SIGNAL COMMAND...: runs COMMAND (the bench) and sends it
# SIGNAL as soon as it has its signal handlers; its exit status.
signal_when_ready() {
    local sig=$1 pid status
    shift
    "$@" &
    pid=$!
    wait_for_signal_handlers $pid "$1" && kill -s "$sig" $pid
    wait $pid
    status=$?
    return $status
}
