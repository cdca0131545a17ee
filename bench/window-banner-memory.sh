#!/usr/bin/env bash
# The interactive window's memory with its banner against a minimal Qt Widgets program showing
# the same local page in a web view, in one run: total PSS (the sum of Pss in
# /proc/PID/smaps_rollup, as smem counts it) over each program and all its web-engine child
# processes, after both have settled, and the ratio. Target: at most 1.1.
# Runs as an ordinary user (as root no web engine starts: it re-runs itself as nobody) on Xvfb
# with openbox. SETTLE gives the seconds waited once the page is drawn (default 8); ROUNDS the
# number of rounds.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
if [ "$(id -u)" -eq 0 ]; then
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env BUILD="${BUILD:-$here/../build/default}" SETTLE="${SETTLE:-8}" ROUNDS="${ROUNDS:-3}" \
        "$0" "$@"
fi
if [ "${1:-}" != "--on-display" ]; then
    exec "$here/../tests/ui/run-with-wm.sh" "$0" --on-display
fi
source "$here/common.sh"
settle=${SETTLE:-8}

# A process and all its descendants, one id a line.
family() {
    echo "$1"
    local child
    for child in $(pgrep -P "$1" || true); do
        family "$child"
    done
}

# Total PSS in KiB of a process and its descendants.
totalPss() {
    local pid sum=0 pss
    for pid in $(family "$1"); do
        pss=$(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup" 2>/dev/null || echo 0)
        sum=$((sum + ${pss:-0}))
    done
    echo "$sum"
}

# Starts a program, waits until its web engine renders a page (the engine's renderer is forked
# by a zygote, the last of the four engine processes to come) and a little more, and prints its
# total PSS, its own process's PSS and its number of processes.
measure() {
    "$@" >/dev/null 2>&1 &
    local pid=$! processes=0
    for _ in $(seq 1 600); do
        processes=$(family "$pid" | wc -l)
        [ "$processes" -ge 5 ] && break
        sleep 0.1
    done
    if [ "$processes" -lt 5 ]; then
        echo "the web engine did not start its renderer for $1" >&2
        kill "$pid"
        exit 1
    fi
    sleep "$settle"
    echo "$(totalPss "$pid") $(awk '/^Pss:/ { print $2 }' "/proc/$pid/smaps_rollup") $(family "$pid" | wc -l)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
}

# ROUNDS rounds (default 3), the two programs in turn; each figure is the median of its rounds,
# since what the engine holds varies a little from one start to the next.
rounds=${ROUNDS:-3}
windows=() windowOwns=() peers=() peerOwns=() processes=""
for _ in $(seq 1 "$rounds"); do
    # The window program falls to its local page at once: its remote banner's host refuses.
    read -r total own count < <(TARNEX_AD_HOST=127.0.0.1:9 measure "$build/src/app/tarnex")
    windows+=("$total") windowOwns+=("$own") processes="$count"
    read -r total own count < <(measure "$build/bench/tarnex_web_view_peer")
    peers+=("$total") peerOwns+=("$own")
    processes="$processes $count"
done
read -r windowProcesses peerProcesses <<<"$processes"
window=$(median "${windows[@]}")
peer=$(median "${peers[@]}")
printf 'window with banner: %d KiB total PSS in %d processes (%d KiB its own process)\n' \
    "$window" "$windowProcesses" "$(median "${windowOwns[@]}")"
printf 'Qt web view peer:   %d KiB total PSS in %d processes (%d KiB its own process)\n' \
    "$peer" "$peerProcesses" "$(median "${peerOwns[@]}")"
printf 'ratio %.3f (target at most 1.1), medians of %d rounds\n' "$(ratio "$window" "$peer")" "$rounds"
