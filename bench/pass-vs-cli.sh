#!/usr/bin/env bash
# A pass of the window program over N MIDlet suites (default 1572) against tarnex-cli -j 1 over
# the same suites, in one run: under Xvfb with the xcb platform, as on a desktop, and offscreen.
# The window converts on one worker, in list order, so its peer is tarnex-cli with one worker.
# The programs take turns, ROUNDS rounds (default 7); each figure is the fastest of its runs. For
# the window, "pass" runs from adding the folder (its scan, as the "添加目录" button scans one)
# to the pass's end, as the program reports it; "process" is the whole process, whose start
# (loading Qt and the web engine, and under xcb the X connection and OpenGL) is a fixed cost of
# its own, also shown for an empty list. tarnex-cli is always timed as a whole process.
# usage: bench/pass-vs-cli.sh [N] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-1572}
rounds=${2:-7}
mkdir -p "$work/jars" "$work/empty"
"$build/bench/tarnex_bench" make-suites "$work/jars" "$count"

# Runs the window pass on a platform; prints "pass-seconds process-seconds".
window_pass() {
    local platform=$1 folder=$2 start end pass
    start=$(date +%s.%N)
    if [ "$platform" = xcb ]; then
        pass=$(xvfb-run -a -s "-screen 0 1024x768x24" env QT_QPA_PLATFORM=xcb \
            "$build/bench/tarnex_bench" window-pass "$folder" 2>/dev/null | awk '$1 == "window-pass" { print $2 }')
    else
        pass=$(env QT_QPA_PLATFORM=offscreen "$build/bench/tarnex_bench" window-pass "$folder" \
            2>/dev/null | awk '$1 == "window-pass" { print $2 }')
    fi
    end=$(date +%s.%N)
    echo "$pass $(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }')"
}

cli=(); xcb_pass=(); xcb_process=(); off_pass=(); off_process=(); xcb_empty=(); xvfb=()
for _ in $(seq "$rounds"); do
    cli+=("$(seconds "$build/src/cli/tarnex-cli" -j 1 "$work/jars")")
    read -r p w < <(window_pass xcb "$work/jars"); xcb_pass+=("$p"); xcb_process+=("$w")
    read -r p w < <(window_pass offscreen "$work/jars"); off_pass+=("$p"); off_process+=("$w")
    read -r _ w < <(window_pass xcb "$work/empty"); xcb_empty+=("$w")
    xvfb+=("$(seconds xvfb-run -a -s "-screen 0 1024x768x24" true)")
done
c=$(fastest "${cli[@]}")
minus() { awk -v a="$1" -v b="$2" 'BEGIN { print a - b }'; }
xv=$(fastest "${xvfb[@]}")
xp=$(fastest "${xcb_pass[@]}"); xw=$(minus "$(fastest "${xcb_process[@]}")" "$xv")
op=$(fastest "${off_pass[@]}"); ow=$(fastest "${off_process[@]}")
xe=$(minus "$(fastest "${xcb_empty[@]}")" "$xv")
printf 'archives %d\ntarnex-cli -j 1 %.3f s\n' "$count" "$c"
printf 'window, xcb under Xvfb: pass %.3f s, process %.3f s (empty list %.3f s)\n' "$xp" "$xw" "$xe"
printf 'window, offscreen: pass %.3f s, process %.3f s\n' "$op" "$ow"
printf 'ratio window pass (xcb)/cli %.2f\nratio window pass (offscreen)/cli %.2f\n' \
    "$(ratio "$xp" "$c")" "$(ratio "$op" "$c")"
printf 'ratio window process (xcb)/cli %.2f\nratio window process (offscreen)/cli %.2f\n' \
    "$(ratio "$xw" "$c")" "$(ratio "$ow" "$c")"
