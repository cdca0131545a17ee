#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite in the normal build, again
# under AddressSanitizer and UndefinedBehaviorSanitizer, a bounded run of the conversion fuzzer
# (clang, libFuzzer), and the window and pass tests under ThreadSanitizer. The lint step (layers,
# format, naming) runs once, on the normal build, before its tests.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
scripts/setup.sh
scripts/build.sh default
scripts/lint.sh build/default
ctest --preset default
scripts/build.sh asan
ctest --preset asan
scripts/build.sh fuzz
ctest --preset fuzz
scripts/build.sh tsan
ctest --preset tsan
