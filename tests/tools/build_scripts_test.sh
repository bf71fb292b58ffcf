#!/usr/bin/env bash
# The build steps of ./run, ./test and the tools (tools/build.sh), each in a
# throw-away tree of its own: builds in one clone take turns under the lock,
# a failed install, configure or build ends with 69, and the jobs setting
# reaches the build tool. Usage: build_scripts_test.sh SOURCE_DIR [SECTION]
set -u
source_dir=$1
. "$(dirname "$0")/../checks.sh"
work=$tmp

# A tree with the real tools/build.sh, a tools/deps.sh that ends with
# DEPS_STATUS, and the given CMakeLists.txt (\n escapes for its lines).
make_tree() {
    local dir=$work/$1
    mkdir -p "$dir/tools"
    cp "$source_dir/tools/build.sh" "$dir/tools/"
    printf '#!/usr/bin/env bash\nexit ${DEPS_STATUS:-0}\n' >"$dir/tools/deps.sh"
    chmod +x "$dir/tools/deps.sh"
    printf '%b\n' "$2" >"$dir/CMakeLists.txt"
    echo "$dir"
}

# Runs the words in a tree with tools/build.sh sourced; prints the status.
in_tree() {
    local dir=$1
    shift
    (cd "$dir" && . tools/build.sh && "$@") >"$work/out" 2>&1
    echo $?
}

# A project that builds, one line as make_tree takes it (\n between commands).
good='cmake_minimum_required(VERSION 3.20)\nproject(good NONE)\nadd_custom_target(fine ALL COMMAND true)'

section_lock() {
    # Builds take turns: a second holder of the lock waits for the first.
    tree=$(make_tree lock 'project(lock NONE)')
    holder() {
        build_lock
        # Inside the lock nobody else may be: the marker would already be there.
        mkdir build/inside || exit 3
        sleep 0.3
        rmdir build/inside
        build_unlock
    }
    (cd "$tree" && . tools/build.sh && holder) &
    first=$!
    (cd "$tree" && . tools/build.sh && holder) &
    second=$!
    wait $first
    status_first=$?
    wait $second
    status_second=$?
    [ $status_first -eq 0 ] && [ $status_second -eq 0 ] ||
        fail "two builds under the lock overlapped (statuses $status_first and $status_second)"
}

section_setup_failures() {
    # Each failure of the set-up is 69.
    # One line each, as the table below takes them: \n between commands.
    broken_build='cmake_minimum_required(VERSION 3.20)\nproject(broken NONE)\nadd_custom_target(broken ALL COMMAND false)'
    cases=(
        "the package install|$good|1|release_build"
        "the configure step|not cmake at all (|0|release_build"
        "the build|$broken_build|0|release_build"
        "a target that does not exist|$good|0|release_build no_such_target"
    )
    for entry in "${cases[@]}"; do
        IFS='|' read -r name lists deps words <<<"$entry"
        tree=$(make_tree "case$RANDOM" "$lists")
        # shellcheck disable=SC2086
        status=$(DEPS_STATUS=$deps in_tree "$tree" $words)
        [ "$status" -eq 69 ] || fail "$name failing gave status $status, not 69: $(cat "$work/out")"
    done
    tree=$(make_tree fine "$good")
    status=$(in_tree "$tree" release_build fine)
    [ "$status" -eq 0 ] || fail "a good build gave status $status: $(cat "$work/out")"
}

section_fake_ninja() {
    # The jobs setting reaches the build tool; unset, it is the processor count.
    mkdir -p "$work/bin"
    printf '#!/usr/bin/env bash\necho "ninja $*" >>"%s/ninja.log"\n' "$work" >"$work/bin/ninja"
    chmod +x "$work/bin/ninja"
    tree=$(make_tree jobs "$good")
    mkdir -p "$tree/build"
    touch "$tree/build/build.ninja"
    for jobs in 3 ""; do
        rm -f "$work/ninja.log"
        want=${jobs:-$(nproc)}
        if [ -n "$jobs" ]; then
            PATH=$work/bin:$PATH CMAKE_BUILD_PARALLEL_LEVEL=$jobs in_tree "$tree" build_targets build fine >/dev/null
        else
            (unset CMAKE_BUILD_PARALLEL_LEVEL; PATH=$work/bin:$PATH in_tree "$tree" build_targets build fine) >/dev/null
        fi
        grep -q -- "-j $want fine" "$work/ninja.log" 2>/dev/null ||
            fail "CMAKE_BUILD_PARALLEL_LEVEL='$jobs': ninja ran as '$(cat "$work/ninja.log" 2>/dev/null)', not with -j $want"
    done

    # A build with nothing to do says nothing; a failed one shows its messages.
    # Each case: the fake ninja's status, what it prints, what must reach stderr.
    quiet_cases=(
        "0|ninja: no work to do.|"
        "0|[1/1] Linking fine|[1/1] Linking fine"
        "1|FAILED: fine|FAILED: fine"
    )
    for entry in "${quiet_cases[@]}"; do
        IFS='|' read -r code says want <<<"$entry"
        printf '#!/usr/bin/env bash\necho "%s"\nexit %s\n' "$says" "$code" >"$work/bin/ninja"
        (PATH=$work/bin:$PATH in_tree "$tree" build_targets build fine) >"$work/status"
        got=$(grep -v '^error: ' "$work/out")
        want_status=$([ "$code" -eq 0 ] && echo 0 || echo 69)
        [ "$(cat "$work/status")" = "$want_status" ] && [ "$got" = "$want" ] ||
            fail "ninja printing '$says' with $code: status $(cat "$work/status"), stderr '$got'"
    done
}

section_run_in_the_callers_folder() {
    # ./run builds in its own folder and runs the bench in the caller's.
    # The "bench" it builds prints where it runs and the words it was given.
    run_tree=$(make_tree runner 'cmake_minimum_required(VERSION 3.20)\nproject(runner NONE)\nadd_custom_target(banktest-bench ALL COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/fake-bench banktest-bench)')
    printf '#!/bin/sh\npwd\nprintf "%%s\\n" "$@"\n' >"$run_tree/fake-bench"
    chmod +x "$run_tree/fake-bench"
    cp "$source_dir/run" "$run_tree/"
    mkdir -p "$work/caller dir"
    (cd "$work/caller dir" && "$run_tree/run" --results r.json -- /R:1 >"$work/run.out" 2>"$work/run.err")
    status=$?
    [ "$status" -eq 0 ] && [ "$(sed -n 1p "$work/run.out")" = "$work/caller dir" ] &&
        [ "$(sed -n '2,$p' "$work/run.out" | tr '\n' ' ')" = "--results r.json -- /R:1 " ] ||
        fail "./run from another folder: status $status, the bench saw: $(cat "$work/run.out"); $(tail -3 "$work/run.err")"
    # ... also when it is found through a symbolic link in another folder.
    mkdir -p "$work/links"
    ln -s "$run_tree/run" "$work/links/banktest"
    (cd "$work/caller dir" && "$work/links/banktest" -- /R:1 >"$work/run.out" 2>"$work/run.err")
    status=$?
    [ "$status" -eq 0 ] && [ "$(sed -n 1p "$work/run.out")" = "$work/caller dir" ] ||
        fail "./run through a link: status $status: $(tail -3 "$work/run.err")"
}

section_time_fresh_test() {
    # tools/time-fresh-test refuses a folder that is not empty, and removes
    # only what it made.
    # A repository whose ./test passes at once, with the real tool in it.
    fresh_repo=$work/fresh-repo
    mkdir -p "$fresh_repo/tools"
    cp "$source_dir/tools/time-fresh-test" "$fresh_repo/tools/"
    printf '#!/bin/sh\necho tested\n' >"$fresh_repo/test"
    chmod +x "$fresh_repo/test"
    (cd "$fresh_repo" && git init -q && git add . &&
        git -c user.name=t -c user.email=t@t commit -q -m fresh) || fail "could not make the test repository"
    mkdir -p "$work/keep" "$work/empty" "$work/caller"
    echo precious >"$work/keep/notes.txt"
    # Each case: the folder given (a relative one from $work/caller), the exit
    # status, what must be there afterwards ("gone" for nothing at all).
    fresh_cases=(
        "$work/keep|64|notes.txt"
        "../keep|64|notes.txt"
        "../empty|0|"
        "../new/clone|0|gone"
    )
    for entry in "${fresh_cases[@]}"; do
        IFS='|' read -r given want left <<<"$entry"
        (cd "$work/caller" && "$fresh_repo/tools/time-fresh-test" "$given" >"$work/fresh.out" 2>&1)
        status=$?
        folder=$given
        [ "${given#/}" = "$given" ] && folder=$work/caller/$given
        if [ "$left" = gone ]; then
            [ ! -e "$folder" ] && now=gone || now=$(ls -A "$folder" | tr '\n' ' ')
        else
            now=$(ls -A "$folder" 2>/dev/null | tr '\n' ' ' | sed 's/ $//')
        fi
        [ "$status" -eq "$want" ] && [ "$now" = "$left" ] ||
            fail "time-fresh-test $given: status $status, left '$now' (want $want, '$left'): $(cat "$work/fresh.out")"
    done
    [ "$(cat "$work/keep/notes.txt")" = precious ] || fail "time-fresh-test changed a file of a folder it refused"
    grep -qF "tests passed" "$work/fresh.out" || fail "time-fresh-test did not time the fresh clone: $(cat "$work/fresh.out")"
}

section_run_bits() {
    # Every script of tools/ and the top of the tree runs as a command.
    for script in "$source_dir"/tools/* "$source_dir"/run "$source_dir"/test "$source_dir"/run-benchmark; do
        [ -f "$script" ] && [ "$(head -c 2 "$script")" = "#!" ] || continue
        [ -x "$script" ] || fail "${script#"$source_dir"/} starts with #! but has no run bit"
    done
}

run_sections "${2:-}"
finish "build script"
