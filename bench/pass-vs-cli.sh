#!/usr/bin/env bash
# A pass of the window program over N MIDlet suites (default 1500) against tarnex-cli over the
# same suites, in one run: under Xvfb with the xcb platform, as on a desktop, and offscreen.
# Prints each time (the median of 3 runs, whole process) and the ratios.
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-1500}
mkdir -p "$work/jars"
"$build/bench/tarnex_bench" make-suites "$work/jars" "$count"

median_of() {
    local runs=()
    for _ in 1 2 3; do runs+=("$(seconds "$@")"); done
    median3 "${runs[@]}"
}
c=$(median_of "$build/cli/tarnex-cli" "$work/jars")
offscreen=$(QT_QPA_PLATFORM=offscreen median_of "$build/bench/tarnex_bench" window-pass "$work/jars")
xcb=$(median_of xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
    "$build/bench/tarnex_bench" window-pass "$work/jars")
# xvfb-run's own start, measured alone, is not the window's cost.
xvfb=$(median_of xvfb-run -a -s "-screen 0 1024x768x24" true)
xcb_window=$(awk -v a="$xcb" -v b="$xvfb" 'BEGIN { print a - b }')
printf 'archives %d\ntarnex-cli %.3f s\n' "$count" "$c"
printf 'window pass, xcb under Xvfb %.3f s (Xvfb start %.3f s taken off)\n' "$xcb_window" "$xvfb"
printf 'window pass, offscreen %.3f s\n' "$offscreen"
printf 'ratio window(xcb)/cli %.2f\nratio window(offscreen)/cli %.2f\n' \
    "$(ratio "$xcb_window" "$c")" "$(ratio "$offscreen" "$c")"
