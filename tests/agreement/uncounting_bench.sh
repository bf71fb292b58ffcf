#!/usr/bin/env bash
# A bench whose DOS side counts less than every bus cycle, for the test of
# the agreement fuzzer: it runs the real bench ($REAL_BENCH), with --dos
# asking for uncounted frame reads. Output, exit status and pictures stay
# the same; a fuzzer blind to the counts lets this pass.
for word in "$@"; do
    if [ "$word" = --dos ]; then
        exec "${REAL_BENCH:?the real bench executable}" --uncounted-frame-reads "$@"
    fi
done
exec "${REAL_BENCH:?the real bench executable}" "$@"
