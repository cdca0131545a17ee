#!/usr/bin/env bash
# The "add folder" scan of a tree of N files (default 100,000) into the main window, against
# find(1) over the same tree, in one run: the median of 3 runs each, whole process, and the ratio.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build/default}
count=${1:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen
"$build/bench/tarnex_bench" make-tree "$work/tree" "$count"

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

scan=(); peer=()
for _ in 1 2 3; do
    peer+=("$(seconds find "$work/tree" -iname '?*.jar*')")
    scan+=("$(seconds "$build/bench/tarnex_bench" scan "$work/tree")")
done
s=$(median3 "${scan[@]}"); f=$(median3 "${peer[@]}")
printf 'files %d\nfind %.3f s\nscan into the window %.3f s\nratio scan/find %.2f\n' \
    "$count" "$f" "$s" "$(awk -v a="$s" -v b="$f" 'BEGIN { print a / b }')"
