#!/usr/bin/env bash
# The bench loads the .COM runner with the CPU emulator for --dos runs only
# and the graphics library only when a window opens: a run is checked by the
# shared objects the dynamic loader says it started. Arguments: the bench,
# and how the runner has the emulator (static: linked into the runner's
# module; shared: its library loaded beside it).
set -u
set -f  # the words of the table are not file patterns
bench="$1"
emulator_link="$2"
runner="banktest-dos "
[ "$emulator_link" = shared ] && runner="banktest-dos libunicorn "
. "$(dirname "$0")/../checks.sh"

# loaded WORDS...: the names of the bench's large libraries that the run started.
loaded() {
    LD_DEBUG=libs "$bench" --screenshot none "$@" 2>&1 >/dev/null |
        sed -n 's%.*calling init: .*/\(libunicorn\|libSDL2\|banktest-[a-z]*\).*%\1%p' |
        sort -u | tr '\n' ' '
}

while IFS='|' read -r want words; do
    want=${want/runner /$runner}
    # shellcheck disable=SC2086
    got=$(loaded $words)
    [ "$got" = "$want" ] || fail "bench $words started '$got', want '$want'"
done <<'END'
|--headless -- /?
|--headless --card banks=1 -- /R:1
runner |--headless --dos -- /?
runner |--headless --dos --card banks=1 -- /R:1
END

finish "bench libraries"
