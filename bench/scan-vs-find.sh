#!/usr/bin/env bash
# The "add folder" scan of a tree of N files (default 100,000) into the main window, against
# find(1) over the same tree, in one run: the median of 3 runs each, whole process, and the ratio.
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-100000}
"$build/bench/tarnex_bench" make-tree "$work/tree" "$count"

scan=(); peer=()
for _ in 1 2 3; do
    peer+=("$(seconds find "$work/tree" -iname '?*.jar*')")
    scan+=("$(seconds "$build/bench/tarnex_bench" scan "$work/tree")")
done
s=$(median3 "${scan[@]}"); f=$(median3 "${peer[@]}")
printf 'files %d\nfind %.3f s\nscan into the window %.3f s\nratio scan/find %.2f\n' \
    "$count" "$f" "$s" "$(ratio "$s" "$f")"
