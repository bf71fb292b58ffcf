#!/usr/bin/env bash
# Benchmark: BANKTEST.COM on the emulated CPU against the native build, on
# the same full scenario (all eight banks, one run, headless, no picture
# saved). Each build runs REPEAT times, alternating; the best time of each
# and their ratio are printed. Usage: tools/benchmark_dos.sh [REPEAT] [BENCH]
set -euo pipefail
cd "$(dirname "$0")/.."
repeat=${1:-3}
bench=${2:-build/banktest-bench}
if [ $# -lt 2 ]; then
    tools/deps.sh
    [ -f build/CMakeCache.txt ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >&2
    cmake --build build --target banktest-bench banktest_com -j 6 >&2
fi
scenario=(--headless --screenshot none --card banks=0xFF -- /R:1)

# The run's own time from the bench's summary line ("..., 1.23 s...").
run_seconds() {
    "$bench" "$@" 2>&1 >/dev/null | sed -n 's/^bench: exit 0 ([^)]*), \([0-9.]*\) s.*/\1/p'
}

best_native="" best_dos=""
for ((i = 1; i <= repeat; i++)); do
    n=$(run_seconds "${scenario[@]}")
    d=$(run_seconds --dos "${scenario[@]}")
    [ -n "$n" ] && [ -n "$d" ] || { echo "error: a run did not pass" >&2; exit 1; }
    echo "run $i: native $n s, DOS $d s"
    best_native=$(awk -v a="$n" -v b="$best_native" 'BEGIN { print (b == "" || a < b) ? a : b }')
    best_dos=$(awk -v a="$d" -v b="$best_dos" 'BEGIN { print (b == "" || a < b) ? a : b }')
done
awk -v n="$best_native" -v d="$best_dos" \
    'BEGIN { printf "best: native %.2f s, DOS %.2f s, ratio %.1fx\n", n, d, d / n }'
