#!/usr/bin/env bash
# Benchmark: BANKTEST.COM on the emulated CPU against the native build, on
# two full scenarios (all eight banks, one run, headless, no picture
# saved): a healthy card, and the same card with bank 3 floating, where
# every byte of that bank is wrong. Each build runs REPEAT times per
# scenario, alternating; the best time of each, their ratio and the goal
# for that ratio are printed. Usage: tools/benchmark_dos.sh [REPEAT] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-3}
bench=${2:-build/banktest-bench}
if [ $# -lt 2 ]; then
    . tools/build.sh
    release_build banktest-bench banktest_com
fi

# The run's own time from the bench's summary line ("..., 1.23 s..."); the
# faulty card's run ends with exit code 1.
run_seconds() {
    { "$bench" "$@" 2>&1 >/dev/null || true; } |
        sed -n 's/^bench: exit [01] ([^)]*), \([0-9.]*\) s.*/\1/p'
}

# scenario NAME GOAL BENCH-WORDS...: the best of each build and the ratio.
scenario() {
    local name=$1 goal=$2
    shift 2
    local best_native="" best_dos="" n d
    for ((i = 1; i <= repeat; i++)); do
        n=$(run_seconds "$@")
        d=$(run_seconds --dos "$@")
        [ -n "$n" ] && [ -n "$d" ] || { echo "error: a $name run did not end as expected" >&2; exit 1; }
        best_native=$(awk -v a="$n" -v b="$best_native" 'BEGIN { print (b == "" || a < b) ? a : b }')
        best_dos=$(awk -v a="$d" -v b="$best_dos" 'BEGIN { print (b == "" || a < b) ? a : b }')
    done
    awk -v name="$name" -v n="$best_native" -v d="$best_dos" -v goal="$goal" 'BEGIN {
        printf "BANKTEST.COM against native, %s: native %.2f s, DOS %.2f s, ratio %.1fx (goal: %gx or less)\n",
               name, n, d, d / n, goal }'
}

common=(--headless --screenshot none --card banks=0xFF)
scenario "healthy, banks 0xFF, one run" 10 "${common[@]}" -- /R:1
scenario "one floating bank" 25 "${common[@]}" --fault 3:float -- /R:1
