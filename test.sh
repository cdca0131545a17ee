#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite in the normal build, again
# under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded run of the conversion fuzzer
# (clang, libFuzzer), and the window and pass tests under ThreadSanitizer; and the lint step
# (layers, format, naming) over the normal build.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
scripts/setup.sh
scripts/build.sh default

# The tests spend most of their time waiting on processes, sockets and the X server, and leave
# a processor idle: so the next builds compile beside them, at a lower priority than the tests,
# and the lint step (its naming check parses every file of src/ with clang-tidy, minutes of
# processor time on a fresh build folder) runs at the lowest priority, taking what is left. Each
# one's output is shown when it ends.
logs=$(mktemp -d)
declare -A running=()
trap 'for job in "${running[@]}"; do kill -- "-$job" 2>/dev/null || true; done; rm -rf "$logs"' EXIT

# start_beside NAME NICENESS COMMAND...: runs the command in the background, its output kept.
start_beside() {
    local name=$1 niceness=$2
    shift 2
    setsid nice -n "$niceness" "$@" >"$logs/$name" 2>&1 &
    running[$name]=$!
}

# finish NAME: waits for the command started as NAME, shows its output, and fails if it did.
finish() {
    local name=$1 status=0
    wait "${running[$name]}" || status=$?
    unset "running[$name]"
    cat "$logs/$name"
    if [ "$status" -ne 0 ]; then
        echo "test.sh: $name failed" >&2
        exit "$status"
    fi
}

start_beside lint 19 scripts/lint.sh build/default
start_beside asan_build 10 scripts/build.sh asan
ctest --preset default
finish asan_build

start_beside later_builds 10 bash -c 'scripts/build.sh fuzz && scripts/build.sh tsan'
ctest --preset asan
finish later_builds

ctest --preset fuzz
ctest --preset tsan
finish lint
