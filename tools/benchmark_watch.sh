#!/usr/bin/env bash
# Benchmark: what watching the frame costs a native run. A full test of
# eight banks (three runs, headless, no picture saved) with --results (the
# frame watch that the results file's error map and bank states need) and
# the same run without it, in turn, PAIRS times; each pair's CPU-time ratio
# (user + system of the whole bench process) and their median against the
# goal of 1.5x or less.
# Usage: tools/benchmark_watch.sh [PAIRS] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-9}
bench=${2:-build/banktest-bench}
if [ $# -lt 2 ]; then
    . tools/build.sh
    release_build banktest-bench
fi

results=$(mktemp --suffix=.json)
trap 'rm -f "$results"' EXIT
common=(--headless --screenshot none --card banks=0xFF)

# The CPU seconds of one whole bench process.
cpu_seconds() {
    local times
    TIMEFORMAT='%U %S'
    times=$({ time "$bench" "$@" >/dev/null 2>&1; } 2>&1) || true
    awk -v t="$times" 'BEGIN { split(t, f, " "); printf "%.4f\n", f[1] + f[2] }'
}

ratios=() watched_all=() plain_all=()
for ((i = 1; i <= pairs; i++)); do
    w=$(cpu_seconds "${common[@]}" --results "$results" -- /R:3)
    p=$(cpu_seconds "${common[@]}" -- /R:3)
    watched_all+=("$w")
    plain_all+=("$p")
    ratios+=("$(awk -v w="$w" -v p="$p" 'BEGIN { printf "%.3f", w / p }')")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
awk -v w="$(median "${watched_all[@]}")" -v p="$(median "${plain_all[@]}")" \
    -v r="$(median "${ratios[@]}")" -v lo="$(printf '%s\n' "${ratios[@]}" | sort -n | head -1)" \
    -v hi="$(printf '%s\n' "${ratios[@]}" | sort -n | tail -1)" -v n="$pairs" 'BEGIN {
    printf "  8 banks x 3 runs, native, %d pairs: with --results %.3f s CPU, without %.3f s (medians)\n", n, w, p
    printf "%-44s %9.2fx   goal: %-14s %s\n", "native run watched for --results, against not", r,
           "1.5x or less", r <= 1.5 ? "met" : "NOT met"
    printf "  each pair: %.2fx to %.2fx\n", lo, hi }'
