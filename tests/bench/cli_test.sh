#!/usr/bin/env bash
# The bench executable as a user runs it: its exit status is the program's
# exit code or one of the bench's own (64 bad option or output path, 70
# bench error, 75 limit, 129 SIGHUP, 130 SIGINT, 143 SIGTERM), and the
# summary line on stderr names the outcome. Arguments: the bench, the folder of the DOS
# test programs, and the section to run (all of them when none is given).
set -u
bench="$1"
fixtures="$2"
. "$(dirname "$0")/../checks.sh"

# expect STATUS PATTERN STREAM -- bench words...
expect() {
    local want=$1 pattern=$2 stream=$3
    shift 4
    # Files of the test's own folder and bash's own reading and matching:
    # no process for a check but the bench and its time limit.
    local out="$tmp/expect.out" err="$tmp/expect.err" status
    timeout 60 "$bench" "$@" >"$out" 2>"$err"
    status=$?
    local text
    if [ "$stream" = stdout ]; then text=$(<"$out"); else text=$(<"$err"); fi
    if [ "$status" -ne "$want" ] || [[ "$text" != *"$pattern"* ]]; then
        fail "bench $* -> status $status (want $want), $stream lacks '$pattern'"
        local shown
        shown=$(<"$out")
        echo "  stdout: ${shown:0:300}"
        shown=$(<"$err")
        echo "  stderr: ${shown:0:300}"
    fi
}

# The character device that is always full, where the system has one.
full_disk_here() {
    [ -c /dev/full ] && ! (echo x >/dev/full) 2>/dev/null
}

section_refusals() {
    # Malformed and contradictory options: 64, with the word named.
    expect 64 "'--bogus'" stderr -- --bogus
    expect 64 "'1:dead'" stderr -- --fault 1:float --fault 1:dead
    expect 64 "'banks=0x100'" stderr -- --card banks=0x100
    expect 64 "'--keys'" stderr -- --keys
    expect 64 "'-headless': not a bench option; put program words after '--'" stderr -- -headless
    expect 64 "'-3'" stderr -- /R:1 -3
    expect 64 "'5:float': expected an installed bank" stderr -- --fault 5:float
    expect 64 "'base=0x3CE (ports 3CEh-3D5h)'" stderr -- --card base=0x3CE
    expect 64 "--screenshot a.png is given too" stderr -- --screenshot a.png --screenshot none
    expect 64 "'--exact-cycles'" stderr -- --exact-cycles
    expect 64 "'no/such.COM': cannot read the DOS program" stderr -- --dos no/such.COM
    # A DOS program that cannot be one is a bad input, like a missing one.
    : >"$tmp/empty.COM"
    head -c 65281 /dev/zero >"$tmp/large.COM"
    expect 64 "cannot read the DOS program (a directory)" stderr -- --dos="$tmp"
    expect 64 "cannot read the DOS program (not a regular file)" stderr -- --dos=/dev/null
    expect 64 "cannot read the DOS program (empty)" stderr -- --dos "$tmp/empty.COM"
    expect 64 "cannot read the DOS program (65281 bytes, more than the 65280 a .COM can have)" \
        stderr -- --dos "$tmp/large.COM"
    # A refused word's control characters are written out, not sent to the
    # terminal.
    "$bench" --card-fault $'\e[2J\rx' 2>"$tmp/escaped.err"
    status=$?
    [ "$status" -eq 64 ] && grep -qF "'\\e[2J\\rx': expected" "$tmp/escaped.err" &&
        ! grep -q $'[\e\r]' "$tmp/escaped.err" ||
        fail "a refused word with control characters: status $status, $(cat -v "$tmp/escaped.err")"
    # Words a DOS command line cannot carry are refused for both builds.
    long_word=$(printf 'x%.0s' $(seq 1 126))
    for mode in "" --dos; do
        expect 64 "'/R:1 /B300'" stderr -- $mode -- "/R:1 /B300"
        expect 64 "'$long_word'" stderr -- $mode -- "$long_word"
    done
    # A bench option after "--" goes to the program, with a note that names it.
    expect 0 "bench: note: '--fault' after '--' is a program word" stderr -- --screenshot none \
        --card banks=1 -- /R:1 --fault 2:float
    expect 0 "Usage: ./run" stdout -- --help
    expect 0 "Usage: ./run" stdout -- -h
    expect 0 "banktest-bench " stdout -- --version
}

section_outcomes() {
    # Every outcome of the program, named exactly in the summary (with the true
    # total of errors when there is a report).
    expect 0 "Usage: BANKTEST [/Bxxx] [/R:n | n]" stdout -- -- /?
    expect 0 "exit 0 (usage)" stderr -- -- /?
    expect 1 "No KX77 MEMORIX card found in system." stdout -- --no-card
    expect 1 "exit 1 (no card)" stderr -- --no-card
    expect 1 "No KX77 card found at 0x208." stdout -- /B208
    expect 1 "exit 1 (no card)" stderr -- /B208
    expect 2 "Card at 0x268 has legacy firmware (BUILD_ID=0x07)." stdout -- --card build=7
    expect 2 "exit 2 (legacy firmware)" stderr -- --card build=7
    expect 3 "Card at 0x268: no page frame detected." stdout -- --card frame=none
    expect 3 "exit 3 (no page frame)" stderr -- --card frame=none
    expect 4 "exit 4 (aborted)" stderr -- --screenshot none --card banks=1 --keys esc@pages=10 -- /R:1
    expect 0 "exit 0 (PASS)" stderr -- --screenshot none --card banks=1 -- /R:1
    expect 1 "Bank 1  U3  1.0M : 5 errors" stdout -- --screenshot none --card banks=3 --fault 1:flip:0x10:0x01 /R:1
    expect 1 "exit 1 (errors found: 5 errors in all)" stderr -- --screenshot none --card banks=3 --fault 1:flip:0x10:0x01 /R:1
    expect 1 "exit 1 (errors found: 1 error in all)" stderr -- --screenshot none --card-fault mask-bit:2
}

section_dos_program_outcomes() {
    # Another DOS program's code is passed on and said to be its own, the
    # bench's codes too; it is never a PASS.
    for code in 0 5 64 70 75 129 130 143; do
        expect $code "exit $code (the DOS program's exit code)" stderr -- \
            --screenshot none --dos="$fixtures/exitcode.COM" -- $code
    done
    expect 75 "exit 75 (cut short by the bench's limit: the program ran past the limit of 100000 instructions" \
        stderr -- --screenshot none --dos="$fixtures/faults.COM" --max-instructions 100000 -- l
    expect 70 "exit 70 (bench error: CPU fault: divide error" stderr -- --dos="$fixtures/faults.COM" -- d
    # A program's own 64 gets its results file, which says whose code it is.
    expect 64 "exit 64 (the DOS program's exit code)" stderr -- --screenshot none \
        --results "$tmp/own64.json" --dos="$fixtures/exitcode.COM" -- 64
    grep -q '"program_exit_code": 64,' "$tmp/own64.json" 2>/dev/null ||
        fail "a program's exit code 64 left no results file saying so"
    # A run that counts less than every bus cycle says so.
    expect 0 "; frame reads of healthy pages not counted as bus cycles (--uncounted-frame-reads)" \
        stderr -- --screenshot none --card banks=1 --dos --uncounted-frame-reads -- /R:1
}

section_full_disk() {
    # A standard output that cannot be written is a bench error, named on
    # stderr, and ends a DOS program that writes for ever at once, not at its
    # time limit. The full disk is /dev/full, where it is the character device
    # that is always full.
    if ! full_disk_here; then
        echo "SKIP: the full-disk checks: /dev/full is not the always-full device here"
        return
    fi
    "$bench" --no-card >/dev/full 2>"$tmp/full.err"
    status=$?
    [ "$status" -eq 70 ] && grep -qF "cannot write standard output: No space left on device" \
        "$tmp/full.err" || fail "stdout on /dev/full: status $status, $(cat "$tmp/full.err")"
    timeout 60 "$bench" --screenshot none --max-seconds 30 --dos="$fixtures/endless_output.COM" \
        >/dev/full 2>"$tmp/full.err"
    status=$?
    [ $status -eq 70 ] && grep -qF "bench error: cannot write standard output: No space left on device at 1000:" "$tmp/full.err" ||
        fail "a program writing to a full disk: status $status, $(head -c 300 "$tmp/full.err")"
}

section_keys() {
    # Keys given out of order are pressed in page order; a key that never came
    # is named in the summary.
    expect 4 "keys not pressed: esc@pages=100000 (10 page writes" stderr -- \
        --screenshot none --keys esc@pages=100000,esc@pages=10 -- /R:1
    expect 1 "keys not pressed: enter@result" stderr -- --no-card --keys enter@result
    # A key due before the test starts (the card detection writes the page
    # register too) is pressed at the test's first key poll, not swallowed by
    # the program's emptying of the keyboard buffer.
    for early in 1 3; do
        expect 4 "exit 4 (aborted)" stderr -- --screenshot none --card banks=1 --keys esc@pages=$early -- /R:1
    done
}

section_output_paths() {
    # A program that never drew leaves no picture, and says so.
    expect 0 "$tmp/usage.png (not saved: nothing drawn)" stderr -- --screenshot "$tmp/usage.png" -- /?
    [ -e "$tmp/usage.png" ] && fail "a picture was saved after /?"

    # Output paths that cannot be written are refused before the program runs.
    mkdir "$tmp/folder.png"
    mkfifo "$tmp/fifo.png"
    ln -s /dev/null "$tmp/link.png"
    expect 64 "'$tmp/folder.png': cannot be written" stderr -- --screenshot "$tmp/folder.png"
    expect 64 "'$tmp/missing/x.png': cannot be written" stderr -- --screenshot "$tmp/missing/x.png"
    expect 64 "exists and is not a regular file" stderr -- --screenshot "$tmp/fifo.png"
    expect 64 "exists and is not a regular file" stderr -- --screenshot "$tmp/link.png"
    expect 64 "'/proc/banktest.json': cannot be written" stderr -- --results /proc/banktest.json
    [ -p "$tmp/fifo.png" ] && [ -L "$tmp/link.png" ] && [ -c /dev/null ] ||
        fail "a refused output path was changed"

    # One file named twice by two spellings is refused before the run.
    mkdir "$tmp/sub"
    ln -s "$tmp" "$tmp/sub/up"
    for second in "$tmp/./a.png" "$tmp/sub/../a.png" "$tmp/sub/up/a.png"; do
        expect 64 "one file named twice" stderr -- --screenshot "$tmp/a.png@pages=100" --screenshot "$second"
    done
    bench_path=$(realpath "$bench")
    (cd "$tmp" && "$bench_path" --screenshot a.png --screenshot "$PWD/a.png" 2>"$tmp/twice.err")
    status=$?
    [ "$status" -eq 64 ] && grep -qF "'a.png' and '$tmp/a.png': one file named twice" "$tmp/twice.err" ||
        fail "a.png and \$PWD/a.png: status $status, $(cat "$tmp/twice.err")"
    [ -e "$tmp/a.png" ] && fail "a picture was saved by a refused run"

    # The picture of a headless run that nobody named is skipped with a warning
    # where it cannot be written, and the run goes on.
    mkdir -p "$tmp/benchdir/screen.png"
    cp "$bench" "$tmp/benchdir/bench"
    "$tmp/benchdir/bench" --card banks=1 -- /R:1 >/dev/null 2>"$tmp/implicit.err"
    status=$?
    [ "$status" -eq 0 ] && grep -qF "the final picture is not saved" "$tmp/implicit.err" &&
        grep -qF "exit 0 (PASS)" "$tmp/implicit.err" ||
        fail "an unwritable implicit screenshot: status $status, $(cat "$tmp/implicit.err")"
}

section_writes_that_fail() {
    # A write that fails half way (the file size limit cuts the PNG short)
    # leaves the old file as it was and no temporary file: exit 70, with the
    # file named. The bench itself ignores SIGXFSZ.
    echo "old picture" >"$tmp/keep.png"
    (
        ulimit -f 4
        "$bench" --screenshot "$tmp/keep.png" --card banks=1 -- /R:1 >/dev/null 2>"$tmp/keep.err"
    )
    status=$?
    [ "$status" -eq 70 ] || fail "a screenshot cut short gave status $status, want 70"
    grep -qF "exit 70 (bench error: not written: screenshot $tmp/keep.png; the program ended with 0 (PASS))" \
        "$tmp/keep.err" || fail "summary of a screenshot cut short: $(cat "$tmp/keep.err")"
    [ "$(cat "$tmp/keep.png")" = "old picture" ] || fail "the old screenshot was not kept"
    [ -z "$(find "$tmp" -name '.keep.png.*')" ] || fail "a temporary file was left behind"

    # Standard output that cannot be written is a bench error, named on stderr.
    "$bench" --no-card >&- 2>"$tmp/closed.err"
    status=$?
    [ "$status" -eq 70 ] && grep -qF "cannot write standard output" "$tmp/closed.err" ||
        fail "stdout closed: status $status, $(cat "$tmp/closed.err")"

    # A reader that goes away ends the native and the DOS run alike.
    native_status=$("$bench" --screenshot none --card banks=3 --fault 1:flip:0x10:0x01 -- /R:1 2>/dev/null | head -1 >/dev/null
        echo "${PIPESTATUS[0]}")
    dos_status=$("$bench" --screenshot none --dos --card banks=3 --fault 1:flip:0x10:0x01 -- /R:1 2>/dev/null | head -1 >/dev/null
        echo "${PIPESTATUS[0]}")
    [ "$native_status" = "$dos_status" ] ||
        fail "piped into head: native status $native_status, --dos status $dos_status"
}

section_signals() {
    # SIGTERM and SIGINT end the run with 143 and 130, reported as such: a DOS
    # run, and each of SIGINT, SIGTERM and SIGHUP (a closed terminal) on a
    # native run, which still writes the picture and results. Each run is
    # signalled once the bench has its handlers (it sets them right before
    # the run); the four run side by side, with files of their own.
    signal_run() {  # NAME SIGNAL BENCH-WORDS...: status and stderr in $tmp/NAME.*
        local name=$1 sig=$2
        shift 2
        signal_when_ready "$sig" "$bench" "$@" >/dev/null 2>"$tmp/$name.err"
        echo $? >"$tmp/$name.status"
    }
    signal_run dos_term TERM --screenshot none --dos="$fixtures/faults.COM" -- l &
    signal_cases=("INT 130 interrupted by SIGINT" "TERM 143 terminated by SIGTERM"
                  "HUP 129 hung up by SIGHUP")
    for signal_case in "${signal_cases[@]}"; do
        read -r sig want word <<<"$signal_case"
        signal_run "sig_$sig" "$sig" --screenshot "$tmp/sig_$sig.png" --results "$tmp/sig_$sig.json" \
            --card banks=0xFF --bus-speed isa -- 99 &
    done
    wait
    status=$(<"$tmp/dos_term.status")
    [ "$status" -eq 143 ] && grep -qF "exit 143 (terminated by SIGTERM)" "$tmp/dos_term.err" ||
        fail "SIGTERM: status $status, $(cat "$tmp/dos_term.err")"
    for signal_case in "${signal_cases[@]}"; do
        read -r sig want word <<<"$signal_case"
        status=$(<"$tmp/sig_$sig.status")
        [ "$status" -eq "$want" ] && grep -qF "exit $want ($word)" "$tmp/sig_$sig.err" &&
            grep -qF "\"outcome\": \"$word\"" "$tmp/sig_$sig.json" && [ -s "$tmp/sig_$sig.png" ] ||
            fail "SIG$sig: status $status, $(cat "$tmp/sig_$sig.err")"
    done
}

section_faults_reach_the_program() {
    expect 64 "'D000'" stderr -- --ram D000
    expect 64 "'ce-short:1:1'" stderr -- --card-fault ce-short:1:1
    # A stuck data line and a bank that dies in the second run reach the program.
    expect 1 "Bank 0  U2" stdout -- --screenshot none --card banks=1 --card-fault data-bit:3:low /R:1
    expect 1 "Bank 1  U3" stdout -- --screenshot none --card banks=3 --fault 1:dead@pages=330 /R:2
}

run_sections "${3:-}"
finish "bench command line"
