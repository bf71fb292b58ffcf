#!/usr/bin/env bash
# Benchmark: BANKTEST.COM on the emulated CPU against the native build, on
# two full scenarios (all eight banks, one run, headless, no picture
# saved): a healthy card, and the same card with bank 3 floating, where
# every byte of that bank is wrong. Each build runs REPEAT times per
# scenario, alternating, timed as a whole process; the best time of each,
# their ratio and the goal for that ratio are printed. Usage: tools/benchmark_dos.sh [REPEAT] [BENCH]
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

# scenario NAME GOAL EXIT BENCH-WORDS...: the best of each build and the ratio.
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
        printf "%-44s %9.1fx   goal: %-14s %s\n", name, ratio, goal "x or less",
               ratio <= goal ? "met" : "NOT met" }'
}

common=(--headless --screenshot none --card banks=0xFF)
scenario "BANKTEST.COM against native, healthy" 10 0 "${common[@]}" -- /R:1
# What the emulator takes for that run's 20,971,520 page-frame byte stores
# alone, at its cheapest store: no mapping of the frame goes below it.
floor_tool=$(dirname "$bench")/banktest-emufloor
if [ -x "$floor_tool" ]; then
    floor_out=$("$floor_tool")
    floor=$(sed -n 's/^floor //p' <<<"$floor_out")
    echo "  the emulator alone: $(head -n 1 <<<"$floor_out")"
    awk -v f="$floor" -v n="$native_best" 'BEGIN {
        printf "%-44s %9.1fx   (the frame stores alone, at the emulator'"'"'s cheapest store)\n",
               "the emulator'"'"'s floor for it against native", f / n }'
fi
scenario "BANKTEST.COM against native, floating bank" 25 1 "${common[@]}" --fault 3:float -- /R:1
