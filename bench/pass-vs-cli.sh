#!/usr/bin/env bash
# A pass of the window program over N archives (default 1000) against tarnex-cli over the same
# archives, in one run. Prints each time (the median of 3 runs, whole process) and the ratio.
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-1000}
mkdir -p "$work/jars"
"$build/bench/tarnex_bench" make-archives "$work/jars" "$count"

cli=(); window=()
for _ in 1 2 3; do
    cli+=("$(seconds "$build/cli/tarnex-cli" "$work/jars")")
    window+=("$(seconds "$build/bench/tarnex_bench" window-pass "$work/jars")")
done
c=$(median3 "${cli[@]}"); w=$(median3 "${window[@]}")
printf 'archives %d\ntarnex-cli %.3f s\nwindow pass %.3f s\nratio window/cli %.2f\n' \
    "$count" "$c" "$w" "$(ratio "$w" "$c")"
