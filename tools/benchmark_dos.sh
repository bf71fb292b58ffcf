#!/usr/bin/env bash
# Benchmark: BANKTEST.COM on the emulated CPU against the native build, on
# two full scenarios (all eight banks, one run, headless, no picture
# saved): a healthy card, and the same card with bank 3 floating, where
# every byte of that bank is wrong. Each build runs REPEAT times per
# scenario, alternating, timed as a whole process; the best time of each,
# their ratio and the goal for that ratio are printed. The healthy run, which
# counts every bus cycle, is also held against the emulator's own floor for
# its page-frame stores and loads (build/banktest-emufloor with the run's
# own counts), and the same run with --uncounted-frame-reads against it.
# Usage: tools/benchmark_dos.sh [REPEAT] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-3}
bench=${2:-build/banktest-bench}
if [ $# -lt 2 ]; then
    . tools/build.sh
    release_build banktest-bench banktest_com banktest-emufloor
fi

# The wall time of one whole bench process, start-up included, in seconds;
# nothing when the run did not end with the exit code the scenario gives
# (0 for the healthy card, 1 for the faulty one).
run_seconds() {
    local want=$1
    shift
    local start=$EPOCHREALTIME status=0
    "$bench" "$@" >/dev/null 2>&1 || status=$?
    local end=$EPOCHREALTIME
    [ "$status" -eq "$want" ] && awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

# scenario NAME GOAL EXIT BENCH-WORDS...: the best of each build and the
# ratio; GOAL - for none.
scenario() {
    local name=$1 goal=$2 code=$3
    shift 3
    local best_native="" best_dos="" n d
    for ((i = 1; i <= repeat; i++)); do
        n=$(run_seconds "$code" "$@")
        d=$(run_seconds "$code" --dos "$@")
        [ -n "$n" ] && [ -n "$d" ] || { echo "error: a $name run did not end as expected" >&2; exit 1; }
        best_native=$(awk -v a="$n" -v b="$best_native" 'BEGIN { print (b == "" || a < b) ? a : b }')
        best_dos=$(awk -v a="$d" -v b="$best_dos" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    native_best=$best_native
    awk -v name="$name" -v n="$best_native" -v d="$best_dos" -v goal="$goal" 'BEGIN {
        printf "  best of %s: native %.3f s, BANKTEST.COM %.3f s\n", "'"$repeat"'", n, d
        ratio = d / n
        if (goal == "-")
            printf "%-44s %9.1fx   (no goal: the emulator\047s floor alone is above 10x)\n", name, ratio
        else
            printf "%-44s %9.1fx   goal: %-14s %s\n", name, ratio, goal "x or less",
                   ratio <= goal ? "met" : "NOT met" }'
}

common=(--headless --screenshot none --card banks=0xFF)
scenario "BANKTEST.COM against native, healthy" - 0 "${common[@]}" -- /R:1
# What the emulator takes for that run's page-frame accesses alone: the
# stores at its cheapest store (no mapping of the frame goes below it), and
# the stores and loads each through a callback, as a run that counts every
# one as a bus cycle must make them.
floor_tool=$(dirname "$bench")/banktest-emufloor
if [ -x "$floor_tool" ]; then
    results=$(mktemp --suffix=.json)
    "$bench" "${common[@]}" --dos --results "$results" -- /R:1 >/dev/null 2>&1 || true
    writes=$(sed -n 's/.*"frame_writes": \([0-9]*\).*/\1/p' "$results")
    reads=$(sed -n 's/.*"frame_reads": \([0-9]*\).*/\1/p' "$results")
    rm -f "$results"
    [ -n "$writes" ] && [ -n "$reads" ] || { echo "error: no frame counts from the healthy run" >&2; exit 1; }
    floor_out=$("$floor_tool" "$writes" "$reads")
    floor=$(sed -n 's/^floor //p' <<<"$floor_out")
    echo "  the emulator alone: $(sed -n 1p <<<"$floor_out")"
    echo "  the emulator alone: $(sed -n 2p <<<"$floor_out")"
    awk -v f="$floor" -v n="$native_best" 'BEGIN {
        printf "%-44s %9.1fx   (the frame stores alone, at the emulator'"'"'s cheapest store)\n",
               "the emulator'"'"'s floor for it against native", f / n }'
    # The exact run, the floor and the run with uncounted reads, timed one
    # right after the other REPEAT times, as the machine's load varies.
    best_exact="" best_floor="" best_uncounted="" pairs=""
    for ((i = 1; i <= repeat; i++)); do
        d=$(run_seconds 0 --dos "${common[@]}" -- /R:1)
        f=$("$floor_tool" --exact "$writes" "$reads" | sed -n 's/^exact_floor //p')
        u=$(run_seconds 0 --dos --uncounted-frame-reads "${common[@]}" -- /R:1)
        [ -n "$d" ] && [ -n "$f" ] && [ -n "$u" ] || { echo "error: an exact-floor round did not end as expected" >&2; exit 1; }
        best_exact=$(awk -v a="$d" -v b="$best_exact" 'BEGIN { print (b == "" || a < b) ? a : b }')
        best_floor=$(awk -v a="$f" -v b="$best_floor" 'BEGIN { print (b == "" || a < b) ? a : b }')
        best_uncounted=$(awk -v a="$u" -v b="$best_uncounted" 'BEGIN { print (b == "" || a < b) ? a : b }')
        pairs="$pairs $(awk -v d="$d" -v f="$f" 'BEGIN { printf "%.2f", d / f }')"
    done
    awk -v d="$best_exact" -v f="$best_floor" -v u="$best_uncounted" -v pairs="$pairs" 'BEGIN {
        ratio = d / f
        printf "  every cycle counted, best of %s: BANKTEST.COM %.3f s, the floor of its frame stores and loads %.3f s (each round:%s)\n", "'"$repeat"'", d, f, pairs
        printf "%-44s %9.2fx   goal: %-14s %s\n", "BANKTEST.COM, exact, against that floor", ratio,
               "1.2x or less", ratio <= 1.2 ? "met" : "NOT met"
        printf "%-44s %9.2fx   (%.3f s; its frame reads are no bus cycles)\n",
               "  with --uncounted-frame-reads, against it", u / f, u }'
fi
scenario "BANKTEST.COM against native, floating bank" 25 1 "${common[@]}" --fault 3:float -- /R:1
