#!/usr/bin/env bash
# Benchmark: what ./run adds before the program starts when nothing needs
# rebuilding (the package check, the lock, the no-op build): REPEAT runs of
# ./run against REPEAT runs of the bench executable alone, on the usage
# text, which ends at once. Usage: tools/benchmark_run_overhead.sh [REPEAT]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-20}
words=(--headless --screenshot none -- /?)
./run "${words[@]}" >/dev/null 2>&1  # builds what is out of date, once
start=$EPOCHREALTIME
for ((i = 0; i < repeat; i++)); do ./run "${words[@]}" >/dev/null 2>&1; done
middle=$EPOCHREALTIME
for ((i = 0; i < repeat; i++)); do build/banktest-bench "${words[@]}" >/dev/null 2>&1; done
end=$EPOCHREALTIME
awk -v a="$start" -v b="$middle" -v c="$end" -v n="$repeat" 'BEGIN {
    overhead = ((b - a) - (c - b)) / n
    printf "%-44s %8.3f s   goal: %-14s %s\n", "./run overhead with nothing to rebuild", overhead,
           "under 0.1 s", overhead < 0.1 ? "met" : "NOT met" }'
