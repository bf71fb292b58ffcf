#!/usr/bin/env bash
# The bench as a CI job and the repair desk meet it: a results file that is
# always this run's (or, for a refused run, left alone), outputs of runs side
# by side kept apart, a file size limit that is an ordinary write error,
# faults that never came named, the time limit, a copy of BANKTEST.EXE by
# its bytes, an aborted run's banks as the picture shows them, and the
# summary after a signal naming what was not written.
# Arguments: the bench, the folder of the DOS test programs, BANKTEST.EXE,
# and the section to run (all of them when none is given).
set -u
bench=$(realpath "$1")
fixtures="$2"
banktest_exe="$3"
. "$(dirname "$0")/../checks.sh"

# field FILE KEY: the JSON value of a top-level KEY, as Python prints it.
field() {
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))[sys.argv[2]])' "$1" "$2" 2>/dev/null
}

section_results_replaced() {
    # A run that starts replaces the results file in every outcome it survives.
    # Each case: the outcome word, the exit status, bench words.
    outcome_cases=(
        "PASS|0|--card banks=1 -- /R:1"
        "errors found|1|--card banks=1 --fault 0:flip:0x10:0x01 -- /R:1"
        "no card|1|--no-card"
        "aborted|4|--card banks=1 --keys esc@pages=10 -- /R:1"
        "cut short by the bench's limit|75|--dos=$fixtures/faults.COM --max-instructions 100000 -- l"
        "bench error|70|--dos=$fixtures/faults.COM -- d"
        "the DOS program's exit code|64|--dos=$fixtures/exitcode.COM -- 64"
    )
    for entry in "${outcome_cases[@]}"; do
        IFS='|' read -r want status_want words <<<"$entry"
        echo '{"stale": true}' >"$tmp/run.json"
        # shellcheck disable=SC2086
        timeout 60 "$bench" --screenshot none --results "$tmp/run.json" $words >/dev/null 2>"$tmp/run.err"
        status=$?
        [ "$status" -eq "$status_want" ] && [ "$(field "$tmp/run.json" outcome)" = "$want" ] &&
            [[ "$(field "$tmp/run.json" started)" =~ ^20[0-9][0-9]-[01][0-9]-[0-3][0-9]T[0-9:]{8}Z$ ]] &&
            [ "$(field "$tmp/run.json" command_line)" != "" ] ||
            fail "$want: status $status, results $(head -c 200 "$tmp/run.json"), $(tail -2 "$tmp/run.err")"
    done
    # A signal mid-run, too.
    echo '{"stale": true}' >"$tmp/run.json"
    signal_when_ready TERM "$bench" --screenshot none --results "$tmp/run.json" --card banks=0xFF \
        --bus-speed isa -- 99 >/dev/null 2>&1
    [ "$(field "$tmp/run.json" outcome)" = "terminated by SIGTERM" ] ||
        fail "SIGTERM left the results $(head -c 200 "$tmp/run.json")"
}

section_refused_runs() {
    # A run refused before it starts leaves an older results file alone, and says so.
    # (--results comes after the refused word: the parse stops before it.)
    refused_cases=(
        "--bogus"
        "--dos $fixtures/../no/such.COM"
        "--screenshot $tmp/missing/x.png"
        "--fault 7:float"
    )
    for words in "${refused_cases[@]}"; do
        echo '{"older": true}' >"$tmp/old.json"
        # shellcheck disable=SC2086
        "$bench" $words --results "$tmp/old.json" >/dev/null 2>"$tmp/refused.err"
        status=$?
        [ "$status" -eq 64 ] && [ "$(cat "$tmp/old.json")" = '{"older": true}' ] &&
            grep -qF "nothing was run; '$tmp/old.json' is left as it was" "$tmp/refused.err" ||
            fail "refused $words: status $status, $(cat "$tmp/refused.err")"
    done
}

section_side_by_side() {
    # Runs side by side keep their own pictures: beside each results file.
    for name in one two three; do
        (cd "$tmp" && "$bench" --card banks=1 --results "$name.json" -- /R:1 >/dev/null 2>&1) &
    done
    wait
    for name in one two three; do
        [ -s "$tmp/$name.png" ] && grep -qF "\"path\": \"$tmp/$name.png\", \"saved\": true" "$tmp/$name.json" ||
            fail "the picture of run $name: $(grep -o '"screenshots": .*' "$tmp/$name.json")"
    done
}

section_size_limit() {
    # A write past the file size limit is a write error of that output (70).
    # Each case: what is cut short, the summary's words, the message that
    # gives the reason (the same words for every output), bench words.
    size_cases=(
        "results|not written: results file $tmp/big.json; the program ended with 0 (PASS)|bench: cannot write the results: $tmp/big.json: File too large|--screenshot none --results $tmp/big.json --card banks=1 -- /R:1"
        "screenshot|not written: screenshot $tmp/big.png; the program ended with 0 (PASS)|bench: cannot save a screenshot: $tmp/big.png: File too large|--screenshot $tmp/big.png --card banks=1 -- /R:1"
        "error map|not written: error map $tmp/big-map.png; the program ended with 0 (PASS)|bench: cannot write the error map: $tmp/big-map.png: File too large|--screenshot none --error-map $tmp/big-map.png --card banks=1 -- /R:1"
        "standard output|cannot write standard output: File too large|cannot write standard output: File too large|--screenshot none --max-seconds 30 --dos=$fixtures/endless_output.COM"
    )
    for entry in "${size_cases[@]}"; do
        IFS='|' read -r what said reason words <<<"$entry"
        # shellcheck disable=SC2086
        (ulimit -f 1 && exec "$bench" $words >"$tmp/big.out" 2>"$tmp/big.err")
        status=$?
        [ "$status" -eq 70 ] && grep -qF "$said" "$tmp/big.err" && grep -q "^bench: exit 70 (" "$tmp/big.err" &&
            grep -qF "$reason" "$tmp/big.err" ||
            fail "$what past the file size limit: status $status, $(tail -3 "$tmp/big.err")"
    done
}

section_signal_and_unwritten_output() {
    # A signal and an output not written: the summary names both.
    (ulimit -f 1 && signal_when_ready TERM "$bench" --screenshot "$tmp/sig.png" \
        --results "$tmp/sig.json" --card banks=0xFF --bus-speed isa -- 99 >/dev/null 2>"$tmp/sig.err")
    grep -qF "exit 70 (bench error: not written: screenshot $tmp/sig.png, results file $tmp/sig.json; the run ended: terminated by SIGTERM)" \
        "$tmp/sig.err" || fail "SIGTERM and outputs not written: $(tail -2 "$tmp/sig.err")"
}

section_faults_never_active() {
    # Delayed faults whose page-register write never came are named.
    never_cases=(
        "2:dead@pages=2000|--fault 2:dead@pages=2000 -- /R:1"
        "ce-active:1@pages=5000-6000|--card-fault ce-active:1@pages=5000-6000 -- /R:1"
        "1:float@pages=90000|--fault 1:float@pages=90000 --fault 3:dead@pages=100 -- /R:1"
    )
    for entry in "${never_cases[@]}"; do
        IFS='|' read -r never words <<<"$entry"
        # shellcheck disable=SC2086
        "$bench" --screenshot none --results "$tmp/never.json" $words >/dev/null 2>"$tmp/never.err"
        grep -qF "faults never active: $never (" "$tmp/never.err" &&
            [ "$(field "$tmp/never.json" faults_never_active)" = "['$never']" ] ||
            fail "never active $never: $(tail -1 "$tmp/never.err"), $(field "$tmp/never.json" faults_never_active)"
    done
    "$bench" --screenshot none --fault 2:dead@pages=200 -- /R:1 >/dev/null 2>"$tmp/never.err"
    grep -qF "never active" "$tmp/never.err" && fail "a fault that came was named as never active"
}

section_time_limit() {
    # The time limit ends a native run too, with 75.
    timeout 60 "$bench" --screenshot none --card banks=0xFF --bus-speed isa --max-seconds 1 -- 99 \
        >/dev/null 2>"$tmp/limit.err"
    status=$?
    [ "$status" -eq 75 ] &&
        grep -qF "exit 75 (cut short by the bench's limit: the program ran past the time limit of 1 s)" "$tmp/limit.err" ||
        fail "a native run past --max-seconds: status $status, $(tail -1 "$tmp/limit.err")"
}

section_known_by_its_bytes() {
    # BANKTEST.EXE is known by its bytes, whatever its path or name.
    cp "$banktest_exe" "$tmp/archived.bin"
    cp "$fixtures/exitcode.COM" "$tmp/prog.bin"
    com_cases=(
        "0|exit 0 (PASS)|--dos $tmp/archived.bin --card banks=1 -- /R:1"
        "5|exit 5 (the DOS program's exit code)|--dos $tmp/prog.bin -- 5"
        "0|exit 0 (the DOS program's exit code)|--dos $tmp/prog.bin -- 0"
    )
    for entry in "${com_cases[@]}"; do
        IFS='|' read -r want said words <<<"$entry"
        # shellcheck disable=SC2086
        timeout 120 "$bench" --screenshot none $words >/dev/null 2>"$tmp/com.err"
        status=$?
        [ "$status" -eq "$want" ] && grep -qF "$said" "$tmp/com.err" ||
            fail "$words: status $status, $(tail -1 "$tmp/com.err")"
    done
}

section_aborted_banks() {
    # An aborted run's banks are as the board picture shows them.
    # Bank 1 floats; ESC in bank 2's tests (it failed and the program went on)
    # or in bank 1's own (not yet marked failed). Each case: the ESC's page
    # count, then each fitted bank's state and errors.
    abort_cases=(
        "800|aborted None|failed 2095104|aborted None"
        "500|aborted None|aborted None|aborted None"
    )
    for entry in "${abort_cases[@]}"; do
        IFS='|' read -r pages want0 want1 want2 <<<"$entry"
        "$bench" --screenshot none --results "$tmp/abort.json" --card banks=7 --fault 1:float \
            --keys "esc@pages=$pages" -- /R:1 >/dev/null 2>&1
        got=$(python3 -c 'import json,sys; banks = json.load(open(sys.argv[1]))["banks"]
print("|".join("%s %s" % (b["state"], b["errors"]) for b in banks[:3]))' "$tmp/abort.json")
        [ "$got" = "$want0|$want1|$want2" ] || fail "ESC at page write $pages: banks $got"
    done
}

section_aborted_thorough_test() {
    # ESC in the thorough test, which starts once every run is done: banks the
    # run passed stay passed, but bank 1 once the march has read its coupled
    # cell wrong (in its second element, from page write 800 on).
    thorough_abort_cases=(
        "760|passed 0|passed 0"
        "800|passed 0|failed 1"
    )
    for entry in "${thorough_abort_cases[@]}"; do
        IFS='|' read -r pages want0 want1 <<<"$entry"
        "$bench" --screenshot none --results "$tmp/abort.json" --card banks=3 \
            --fault 1:cf-invert:0x0234:0:0x4234:0:up --keys "esc@pages=$pages" -- /R:1 /T:0 \
            >/dev/null 2>&1
        got=$(python3 -c 'import json,sys; banks = json.load(open(sys.argv[1]))["banks"]
print("|".join("%s %s" % (b["state"], b["errors"]) for b in banks[:2]))' "$tmp/abort.json")
        [ "$got" = "$want0|$want1" ] || fail "ESC at page write $pages in /T: banks $got"
    done
}

section_the_program_is_no_output() {
    # The DOS program named as an output too is refused before anything is
    # written; the picture nobody named that would be the program (beside
    # the results file) is left out with a warning. The program is kept.
    mkdir -p "$tmp/prog"
    cp "$banktest_exe" "$tmp/prog/run1.png"
    for output in --screenshot --error-map; do
        "$bench" --headless --dos="$tmp/prog/run1.png" $output "$tmp/prog/run1.png" --card banks=1 \
            -- /R:1 >/dev/null 2>"$tmp/prog.err"
        status=$?
        [ "$status" -eq 64 ] && grep -qF "one file named twice (an output is not the DOS program)" \
            "$tmp/prog.err" && cmp -s "$banktest_exe" "$tmp/prog/run1.png" ||
            fail "--dos X $output X: status $status, $(tail -2 "$tmp/prog.err")"
    done
    (cd "$tmp/prog" && "$bench" --headless --dos run1.png --results run1.json --card banks=1 -- /R:1 \
        >/dev/null 2>"$tmp/prog.err")
    status=$?
    [ "$status" -eq 0 ] && cmp -s "$banktest_exe" "$tmp/prog/run1.png" &&
        grep -qF "'run1.png' cannot be written (it is the DOS program)" "$tmp/prog.err" &&
        [ -s "$tmp/prog/run1.json" ] ||
        fail "--dos run1.png --results run1.json: status $status, $(tail -2 "$tmp/prog.err")"
}

run_sections "${4:-}"
finish "bench in CI"
