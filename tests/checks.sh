# What the shell tests share (sourced): a temporary folder removed at exit,
# fail() that reports and counts a failed check, and finish NAME, which ends
# the test with the count.
failures=0
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

finish() {
    if [ "$failures" -ne 0 ]; then
        echo "$failures $1 check(s) failed"
        exit 1
    fi
    echo "all $1 checks passed"
}
