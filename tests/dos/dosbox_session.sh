#!/usr/bin/env bash
# Runs DOS programs one after another in one DOSBox session, headless, and
# leaves each run's standard output and exit code in the work directory for
# dosbox_check.sh.
#   dosbox_session.sh CONF WORKDIR RUNS
# RUNS has one run a line: the program's path, a tab, its words. Run N (01,
# 02, ... in the order of RUNS) writes its standard output to c/ONN.TXT and
# its exit code to c/ENN.TXT; the exit code is read back through an
# "if errorlevel" chain, since DOSBox itself always exits with 0. The
# redirection is not part of the program's command tail: a full 126-character
# tail reaches the program whole with an output file name of up to 8.3
# characters, and these have seven, as OUT.TXT. Fails with DOSBox's log when
# a run did not finish.
set -euo pipefail
conf=$1 workdir=$2 runs=$3

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ -f "$conf" ] || fail "no DOSBox configuration at $conf"
[ -f "$runs" ] || fail "no list of runs at $runs"
if ! command -v dosbox >/dev/null 2>&1; then
    echo "********************************************************************" >&2
    echo "DOSBOX IS MISSING: the DOS build cannot be checked on this machine." >&2
    echo "Install it (apt-get install dosbox) or run ./test, which does." >&2
    echo "********************************************************************" >&2
    exit 1
fi

rm -rf "$workdir"
mkdir -p "$workdir/c"
count=0
{
    printf '@echo off\r\n'
    while IFS=$'\t' read -r program words; do
        count=$((count + 1))
        [ "$count" -le 99 ] || fail "more than 99 runs in $runs"
        tag=$(printf '%02d' "$count")
        name=$(basename "$program")
        if [ -e "$workdir/c/$name" ]; then
            cmp -s "$program" "$workdir/c/$name" || fail "two programs named $name in $runs"
        else
            cp "$program" "$workdir/c/$name"
        fi
        printf '%s %s > O%s.TXT\r\n' "$name" "$words" "$tag"
        printf 'set EL=0\r\n'
        for n in $(seq 1 32); do printf 'if errorlevel %d set EL=%d\r\n' "$n" "$n"; done
        printf 'echo %%EL%% > E%s.TXT\r\n' "$tag"
    done <"$runs"
} >"$workdir/c/RUN.BAT"
[ "$count" -gt 0 ] || fail "no runs in $runs"

# HOME keeps DOSBox's own files inside the work directory.
status=0
HOME="$workdir" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    timeout 120 dosbox -conf "$conf" -c "mount c \"$workdir/c\"" -c "c:" -c "call RUN.BAT" \
    -c "exit" >"$workdir/dosbox.log" 2>&1 || status=$?

for n in $(seq 1 "$count"); do
    tag=$(printf '%02d' "$n")
    if [ ! -f "$workdir/c/E$tag.TXT" ]; then
        echo "********************************************************************" >&2
        echo "DOSBOX DID NOT RUN EVERY PROGRAM (dosbox exit status $status)." >&2
        [ "$status" != 124 ] || echo "It was stopped after 120 s." >&2
        echo "Run $tag and those after it did not finish: $(sed -n "${n}p" "$runs")" >&2
        echo "The DOS build is unchecked. DOSBox said:" >&2
        cat "$workdir/dosbox.log" >&2
        echo "********************************************************************" >&2
        exit 1
    fi
done
echo "ok: $count runs in one DOSBox session in $workdir"
