#!/usr/bin/env bash
# Fails when a name in the program's sources breaks the house's naming (.clang-tidy:
# readability-identifier-naming): check-naming.sh SOURCE_DIR BUILD_DIR. The build folder gives
# clang-tidy each file's compile command.
set -euo pipefail
source_dir=$1
build_dir=$2
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! run-clang-tidy-14 -p "$build_dir" -quiet -j "$(nproc)" "^$source_dir/src/" >"$log" 2>&1; then
    grep -E 'error:|warning:' "$log" || cat "$log"
    exit 1
fi
if grep -q 'readability-identifier-naming' "$log"; then
    grep 'readability-identifier-naming' "$log"
    exit 1
fi
