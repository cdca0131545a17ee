#!/usr/bin/env bash
# Two copies of the program on one folder at once, as build jobs and users beside them do:
# two tarnex-cli runs, then the window program (no display, so it runs unseen) beside a
# tarnex-cli run, ROUNDS times each (default 3) over N suites (default 2000). Before each round
# every descriptor holds other bytes, so that both copies replace all of them. Prints each
# round's exit statuses and how many descriptors are not byte for byte what a run alone writes;
# exits 1 when any round went wrong.
# usage: bench/concurrent-runs.sh [N] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-2000}
rounds=${2:-3}
cli=$build/src/cli/tarnex-cli
app=$build/src/app/tarnex

mkdir -p "$work/jars" "$work/reference"
"$build/bench/tarnex_bench" make-suites "$work/jars" "$count" 2>/dev/null
"$cli" -q "$work/jars"
mv "$work"/jars/*.jad "$work/reference/"

spoil() { for jad in "$work"/reference/*.jad; do printf old >"$work/jars/${jad##*/}"; done; }
wrong() {
    local n=0
    for jad in "$work"/reference/*.jad; do
        cmp -s "$jad" "$work/jars/${jad##*/}" || n=$((n + 1))
    done
    echo "$n"
}

failed=0
run_pair() {
    local name=$1 first=$2 second=$3
    for round in $(seq "$rounds"); do
        spoil
        local a=0 b=0
        eval "$first" >"$work/first.err" 2>&1 & local pid=$!
        eval "$second" >"$work/second.err" 2>&1 || b=$?
        wait "$pid" || a=$?
        local bad; bad=$(wrong)
        printf '%s, round %d: exit %d and %d, wrong descriptors %d\n' "$name" "$round" "$a" "$b" "$bad"
        if [ "$a" -ne 0 ] || [ "$b" -ne 0 ] || [ "$bad" -ne 0 ]; then
            failed=1
            head -n 5 "$work/first.err" "$work/second.err"
        fi
    done
}

run_pair "two tarnex-cli" '"$cli" -q "$work/jars"' '"$cli" -q "$work/jars"'
run_pair "window beside tarnex-cli" \
    'env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$app" "$work/jars"' '"$cli" -q "$work/jars"'
exit $failed
