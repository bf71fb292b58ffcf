#!/usr/bin/env bash
# Benchmark: BANKTEST.EXE's thorough test on the emulated CPU against the
# emulator's floor for its own page-frame stores and loads. One run and the
# thorough test without pauses (/R:1 /T:0) on a healthy card of eight banks,
# headless, no picture saved, every bus cycle counted; then
# build/banktest-emufloor --exact with the run's own counts of frame stores
# and loads (from its results file). The two in turn REPEAT times, each timed
# as a whole process; the median of the pairs' ratios is the figure.
# Usage: tools/benchmark_thorough.sh [REPEAT] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-5}
bench=${2:-build/banktest-bench}
if [ $# -lt 2 ]; then
    . tools/build.sh
    release_build banktest-bench banktest_exe banktest-emufloor
fi
floor_tool=$(dirname "$bench")/banktest-emufloor
words=(--headless --screenshot none --card banks=0xFF --dos -- /R:1 /T:0)

# The wall time of one whole process, in seconds.
seconds_of() {
    local start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1 || true
    local end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

results=$(mktemp --suffix=.json)
trap 'rm -f "$results"' EXIT
"$bench" --results "$results" "${words[@]}" >/dev/null 2>&1 || true
writes=$(sed -n 's/.*"frame_writes": \([0-9]*\).*/\1/p' "$results")
reads=$(sed -n 's/.*"frame_reads": \([0-9]*\).*/\1/p' "$results")
[ -n "$writes" ] && [ -n "$reads" ] || { echo "error: no frame counts from the run" >&2; exit 1; }

ratios=""
for ((i = 1; i <= repeat; i++)); do
    run=$(seconds_of "$bench" "${words[@]}")
    floor=$(seconds_of "$floor_tool" --exact "$writes" "$reads")
    ratios="$ratios $(awk -v r="$run" -v f="$floor" 'BEGIN { printf "%.3f", r / f }')"
    echo "  pair $i: BANKTEST.EXE $run s, the floor of its $writes frame stores and $reads loads $floor s"
done
median=$(tr ' ' '\n' <<<"$ratios" | sed '/^$/d' | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
awk -v m="$median" -v all="$ratios" 'BEGIN {
    printf "%-44s %9.2fx   goal: %-14s %s\n", "BANKTEST.EXE /R:1 /T:0 against its floor", m,
           "1.5x or less", m <= 1.5 ? "met" : "NOT met"
    printf "  the pairs'"'"' ratios:%s\n", all }'
