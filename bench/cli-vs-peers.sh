#!/usr/bin/env bash
# tarnex-cli against the floor (bench/FloorMain.cpp: minizip over mmap, a full walk, temp plus
# rename, nothing else) and against a java.util.zip peer and a Python zipfile peer, over the same
# N MIDlet suites of 10 to 250 entries (default 1500), in one run; then one suite of 100,000
# entries with the manifest last, against the floor; then tarnex-cli's peak memory over N and
# 4N archives. The programs take turns, seven rounds; each time is the fastest of its seven runs
# of the whole process.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$here/bench/setup-peers.sh"
count=${1:-1500}

mkdir -p "$work/jars" "$work/classes" "$work/big" "$work/more"
"$build/bench/tarnex_bench" make-suites "$work/jars" "$count"
"$build/bench/tarnex_bench" make-big "$work/big/big.jar" 100000
javac -d "$work/classes" "$here/bench/peers/JadPeer.java"

cli_runs=(); floor_runs=(); java_runs=(); python_runs=(); big_cli_runs=(); big_floor_runs=()
for _ in 1 2 3 4 5 6 7; do
    cli_runs+=("$(seconds "$build/src/cli/tarnex-cli" "$work/jars")")
    floor_runs+=("$(seconds "$build/bench/tarnex_floor" "$work/jars")")
    java_runs+=("$(seconds java -cp "$work/classes" JadPeer "$work/jars")")
    python_runs+=("$(seconds python3 "$here/bench/peers/jad_peer.py" "$work/jars")")
    big_cli_runs+=("$(seconds "$build/src/cli/tarnex-cli" "$work/big")")
    big_floor_runs+=("$(seconds "$build/bench/tarnex_floor" "$work/big")")
done
cli=$(fastest "${cli_runs[@]}"); floor=$(fastest "${floor_runs[@]}")
java=$(fastest "${java_runs[@]}"); python=$(fastest "${python_runs[@]}")
big_cli=$(fastest "${big_cli_runs[@]}"); big_floor=$(fastest "${big_floor_runs[@]}")
printf 'archives %d\n' "$count"
printf 'floor %.3f s\ntarnex-cli %.3f s\njava.util.zip peer %.3f s\nPython zipfile peer %.3f s\n' \
    "$floor" "$cli" "$java" "$python"
printf 'ratio tarnex-cli/floor %.2f\nratio tarnex-cli/java %.2f\nratio tarnex-cli/python %.2f\n' \
    "$(ratio "$cli" "$floor")" "$(ratio "$cli" "$java")" "$(ratio "$cli" "$python")"

printf '100000 entries, manifest last: floor %.3f s, tarnex-cli %.3f s, ratio %.2f\n' \
    "$big_floor" "$big_cli" "$(ratio "$big_cli" "$big_floor")"

# Peak memory (KiB) over N archives, then over the same archives four times over.
for copy in 1 2 3 4; do cp -r "$work/jars" "$work/more/copy$copy"; done
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
small=$(peak "$build/src/cli/tarnex-cli" "$work/jars")
large=$(peak "$build/src/cli/tarnex-cli" "$work/more")
printf 'tarnex-cli peak memory: %d archives %d KiB, %d archives %d KiB, ratio %.2f\n' \
    "$count" "$small" "$((count * 4))" "$large" "$(ratio "$large" "$small")"
