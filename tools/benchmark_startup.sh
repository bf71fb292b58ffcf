#!/usr/bin/env bash
# Benchmark: the native bench's process start-up, on the usage text, which
# ends at once: REPEAT runs of `banktest-bench --headless -- /?` taken in
# turn with REPEAT runs of /bin/true (a process that does nothing), so that
# the ratio holds on a busy machine. Usage: tools/benchmark_startup.sh
# [REPEAT] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-50}
bench=${2:-build/banktest-bench}
words=(--headless --screenshot none -- /?)
"$bench" "${words[@]}" >/dev/null 2>&1  # the files into the page cache
bench_s=0 true_s=0
for ((i = 0; i < repeat; i++)); do
    a=$EPOCHREALTIME
    "$bench" "${words[@]}" >/dev/null 2>&1
    b=$EPOCHREALTIME
    /bin/true
    c=$EPOCHREALTIME
    read -r bench_s true_s < <(awk -v s="$bench_s" -v t="$true_s" -v a="$a" -v b="$b" -v c="$c" \
        'BEGIN { printf "%.6f %.6f\n", s + b - a, t + c - b }')
done
awk -v s="$bench_s" -v t="$true_s" -v n="$repeat" 'BEGIN {
    each = s / n * 1000
    printf "%-44s %8.1f ms  %5.1fx /bin/true   goal: %-14s %s\n",
           "native process start-up (/?)", each, s / t, "10 ms or less",
           each <= 10 ? "met" : "NOT met" }'
