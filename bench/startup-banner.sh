#!/usr/bin/env bash
# Start-up of the main window with the banner against without it, in one run: the time from the
# start of the process to the window first shown (median of 3 runs each) and the memory of the
# whole process tree once the banner has loaded its page.
set -euo pipefail
source "$(dirname "$0")/common.sh"
# The web engine refuses to start as root with its sandbox on.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1

measure() {  # mode -> "seconds kib" of the median run by time
    for _ in 1 2 3; do
        "$build/bench/tarnex_bench" startup "$1" 2>/dev/null |
            awk '/first-shown/ { t = $2 } /memory-kib/ { m = $2 } END { print t, m }'
    done | sort -g | sed -n 2p
}
read -r plain_t plain_m < <(measure plain)
read -r banner_t banner_m < <(measure banner)
awk -v pt="$plain_t" -v bt="$banner_t" -v pm="$plain_m" -v bm="$banner_m" 'BEGIN {
    printf "first shown without banner %.3f s\nfirst shown with banner %.3f s\n", pt, bt
    printf "ratio with/without %.2f\n", bt / pt
    printf "memory without banner %.1f MiB\nmemory with banner %.1f MiB (banner adds %.1f MiB)\n",
           pm / 1024, bm / 1024, (bm - pm) / 1024
}'
