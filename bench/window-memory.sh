#!/usr/bin/env bash
# The main window's resident memory with ROWS rows (default 100,000) against the same window
# with an empty list, in one process.
set -euo pipefail
source "$(dirname "$0")/common.sh"
rows=${1:-100000}
read -r empty full < <("$build/bench/tarnex_bench" window-memory "$rows" 2>/dev/null |
    awk '{ v[$1] = $2 } END { print v["window-empty-kib"], v["window-rows-kib"] }')
printf 'window, empty list %d KiB\nwindow, %d rows %d KiB\nper row %.0f bytes\nratio %.2f\n' \
    "$empty" "$rows" "$full" "$(awk -v a="$full" -v b="$empty" -v n="$rows" 'BEGIN { print (a - b) * 1024 / n }')" \
    "$(ratio "$full" "$empty")"
