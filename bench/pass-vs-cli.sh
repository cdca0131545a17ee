#!/usr/bin/env bash
# A pass of the window program over N archives (default 1000) against tarnex-cli over the same
# archives, in one run. Prints each time (the median of 3 runs, whole process) and the ratio.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD:-$here/build/default}
count=${1:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache QT_QPA_PLATFORM=offscreen
mkdir -p "$work/jars"
"$build/bench/tarnex_bench" make-archives "$work/jars" "$count"

seconds() {  # the wall time of a command, in seconds
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

cli=(); window=()
for _ in 1 2 3; do
    cli+=("$(seconds "$build/cli/tarnex-cli" "$work/jars")")
    window+=("$(seconds "$build/bench/tarnex_bench" window-pass "$work/jars")")
done
c=$(median3 "${cli[@]}"); w=$(median3 "${window[@]}")
printf 'archives %d\ntarnex-cli %.3f s\nwindow pass %.3f s\nratio window/cli %.2f\n' \
    "$count" "$c" "$w" "$(awk -v a="$w" -v b="$c" 'BEGIN { print a / b }')"
