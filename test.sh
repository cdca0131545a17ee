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

# The lint step needs nothing but the normal build. Its naming check parses every file of src/
# with clang-tidy, minutes of processor time on a fresh build folder, while the tests spend most
# of theirs waiting on processes, sockets and the X server: so it runs beside everything after
# this, at the lowest priority (the tests and builds always come first), and its verdict is
# read at the end.
lint_log=$(mktemp)
setsid nice -n 19 scripts/lint.sh build/default >"$lint_log" 2>&1 &
lint=$!
trap 'kill -- "-$lint" 2>/dev/null || kill "$lint" 2>/dev/null || true; rm -f "$lint_log"' EXIT

ctest --preset default
scripts/build.sh asan
ctest --preset asan
scripts/build.sh fuzz
ctest --preset fuzz
scripts/build.sh tsan
ctest --preset tsan

lint_status=0
wait "$lint" || lint_status=$?
cat "$lint_log"
if [ "$lint_status" -ne 0 ]; then
    echo "test.sh: the lint step failed" >&2
    exit "$lint_status"
fi
