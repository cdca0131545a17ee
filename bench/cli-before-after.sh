#!/usr/bin/env bash
# tarnex-cli as built from an earlier commit (default: the last one before conversions started
# emptying the extraction folder) against the tarnex-cli of this work tree, over the same N
# archives (default 1000), in one run. Prints each time (the median of 3 runs, whole process) and
# the ratio now/before.
set -euo pipefail
source "$(dirname "$0")/common.sh"
revision=${1:-2ee6c3a}
count=${2:-1000}

git -C "$here" worktree add --detach -q "$work/before" "$revision"
trap 'git -C "$here" worktree remove --force "$work/before"; rm -rf "$work"' EXIT
cmake -S "$work/before" -B "$work/before-build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNEX_BUILD_GUI=OFF -DTARNEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$work/before-build" --target tarnex-cli >/dev/null
# Older revisions built tarnex-cli in cli/, newer ones in src/cli/.
before_cli=$(find "$work/before-build" -name tarnex-cli -type f -perm -u+x | head -n 1)

mkdir -p "$work/jars"
"$build/bench/tarnex_bench" make-archives "$work/jars" "$count"

before=(); now=()
for _ in 1 2 3; do
    before+=("$(seconds "$before_cli" "$work/jars")")
    now+=("$(seconds "$build/src/cli/tarnex-cli" "$work/jars")")
done
b=$(median3 "${before[@]}"); n=$(median3 "${now[@]}")
printf 'archives %d\nbefore (%s) %.3f s\nnow %.3f s\nratio now/before %.2f\n' \
    "$count" "$revision" "$b" "$n" "$(ratio "$n" "$b")"
