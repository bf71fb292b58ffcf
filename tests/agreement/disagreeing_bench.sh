#!/usr/bin/env bash
# A bench that disagrees with itself, for the test of the agreement fuzzer:
# it runs the real bench ($REAL_BENCH), and with --dos it adds a line to the
# usage text and turns "no card" (exit 1 before anything was drawn) into
# exit 2. A fuzzer that is blind to either lets this pass.
out=$("${REAL_BENCH:?the real bench executable}" "$@")
status=$?
dos=0 usage=0
for word in "$@"; do
    [ "$word" = --dos ] && dos=1
    [ "$word" = /? ] && usage=1
done
printf '%s\n' "$out"
if [ $dos = 1 ]; then
    [ $usage = 1 ] && echo "one line more"
    [ $status = 1 ] && grep -q '^No KX77' <<<"$out" && status=2
fi
exit $status
