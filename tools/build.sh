# The build steps that ./run, ./test and the tools share; source it from
# the top of the tree. Every build uses CMAKE_BUILD_PARALLEL_LEVEL jobs (the
# processor count when it is not set). A failed package install, configure
# or build ends the caller with exit status 69 (EX_UNAVAILABLE), which no
# program or bench outcome uses. Builds in one clone take turns: each holds
# the lock build/.lock from the package check to the end of its build, so
# that two ./run started together do not write the same files at once.

BANKTEST_JOBS=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$BANKTEST_JOBS
EX_UNAVAILABLE=69

setup_failed() {
    echo "error: $1 failed (exit status $EX_UNAVAILABLE)" >&2
    exit $EX_UNAVAILABLE
}

# Waits for the clone's build lock and holds it on descriptor 9.
build_lock() {
    mkdir -p build
    exec 9>build/.lock
    flock 9
}

build_unlock() {
    exec 9>&-
}

# need_packages run|test: installs what that use needs.
need_packages() {
    tools/deps.sh "$1" || setup_failed "installing the packages"
}

# configure_tree DIR [CMAKE ARGUMENT...]: configures DIR with Ninja when it
# has no cache yet, or anew when `--always` comes first.
configure_tree() {
    local always=0
    if [ "$1" = "--always" ]; then
        always=1
        shift
    fi
    local dir=$1
    shift
    if [ $always -eq 0 ] && [ -f "$dir/CMakeCache.txt" ]; then
        return 0
    fi
    local generator=()
    # A tree keeps the generator it was made with.
    [ -f "$dir/CMakeCache.txt" ] || generator=(-G Ninja)
    local launcher=()
    if command -v ccache >/dev/null 2>&1; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" "$@" >&2 ||
        setup_failed "configuring $dir"
}

# build_targets DIR [TARGET...]: builds what is out of date (everything
# when no target is named).
build_targets() {
    local dir=$1
    shift
    if [ -f "$dir/build.ninja" ]; then
        # Ninja says "no work to do" even when quiet: a run with nothing to
        # build prints nothing.
        local -
        set -o pipefail
        if ! (cd "$dir" && exec ninja --quiet -j "$BANKTEST_JOBS" "$@") 2>&1 |
            { grep --line-buffered -vx 'ninja: no work to do\.' >&2 || true; }; then
            setup_failed "building in $dir"
        fi
    else
        local targets=()
        [ $# -gt 0 ] && targets=(--target "$@")
        cmake --build "$dir" -j "$BANKTEST_JOBS" "${targets[@]}" >&2 ||
            setup_failed "building in $dir"
    fi
}

# release_build TARGET...: the release tree, from the packages up, under
# the lock, for the program and the tools that run it.
release_build() {
    build_lock
    need_packages run
    configure_tree build -DCMAKE_BUILD_TYPE=Release
    build_targets build "$@"
    build_unlock
}
