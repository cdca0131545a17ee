#!/usr/bin/env bash
# tarnex-cli against the limit of its work (bench/limit.c: the same work in C over libc and zlib,
# a few preads, inflate, CRC, temp plus rename, nothing else), in one run, the programs taking
# turns; each figure is the median of ROUNDS rounds (default 7) of the whole process, so that
# neither a slow nor a lucky run on a shared machine moves it. Every timed run writes all its
# descriptors (those of the run before are removed first, outside the time):
#   - one suite, one process, as make runs tarnex-cli for each archive: `tarnex-cli gameN.jar`
#     against the limit program on ONE_RUNS copies (default 100) of the same archive, one process
#     a copy, one after another, the time divided by that number; beside the wall time, the
#     processor time (user and system), which other loads on a shared machine move less;
#   - N MIDlet suites of 10 to 250 entries (default 1500) on a memory file system (wall and
#     processor time), then the same suites on disk (BENCH_DISK_DIR, default /var/tmp),
#     tarnex-cli with one worker (-j 1);
#   - one suite of 1,000,000 entries with the manifest last (ENTRIES), time and peak resident
#     memory;
#   - tarnex-cli -j 2 against -j 1 over the suites, wall time; beside it, how far this machine's
#     cores run in parallel at the moment: two limit programs at once, each over its half of
#     the suites, against the same two one after the other (0.5 on two idle cores; a host that
#     lends out its cores shows more, and -j 2 cannot do better than that).
# usage: bench/cli-vs-limit.sh [N] [ENTRIES] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-1500}
entries=${2:-1000000}
rounds=${3:-7}
one_runs=${ONE_RUNS:-100}
cli=$build/src/cli/tarnex-cli
limit=$build/bench/tarnex_limit

disk=$(mktemp -d -p "${BENCH_DISK_DIR:-/var/tmp}")
trap 'rm -rf "$work" "$disk"' EXIT
mkdir -p "$work/jars" "$work/big" "$work/half1" "$work/half2" "$work/one"
suites=$build/bench/tarnex_make_suites
"$suites" "$work/jars" "$count"
"$suites" "$work/half1" "$((count / 2))"
"$suites" "$work/half2" "$((count / 2))"
"$suites" --big "$work/big/big.jar" "$entries"
cp -r "$work/jars" "$disk/jars"
# A suite of the middle size as the one archive, in ONE_RUNS copies: each process converts one
# copy and writes its descriptor, as make runs tarnex-cli for each archive.
middle=$(find "$work/jars" -name '*.jar' -printf '%s %p\n' | sort -n |
    awk '{ p[NR] = $2 } END { print p[int((NR + 1) / 2)] }')
for ((i = 0; i < one_runs; i++)); do cp "$middle" "$work/one/game$i.jar"; done
# Every run writes its descriptors: those of the run before are removed first, outside the time
# (a descriptor that already holds the right bytes is left alone, by both programs).
fresh() { find "$@" -name '*.jad' -delete; }
# The wall and processor time of one process of the program on one archive, in seconds.
one_process() {
    local TIMEFORMAT='%3R %3U %3S' times
    fresh "$work/one"
    times=$({ time (for jar in "$work"/one/*.jar; do "$1" "$jar" >/dev/null 2>&1; done); } 2>&1)
    awk -v n="$one_runs" '{ print $1 / n, ($2 + $3) / n }' <<<"$times"
}
# The processor time (user and system) of a command, in seconds.
processor_seconds() {
    local TIMEFORMAT='%3U %3S' times
    times=$({ time "$@" >/dev/null 2>&1; } 2>&1)
    awk '{ print $1 + $2 }' <<<"$times"
}

one_cli=(); one_limit=(); one_cli_cpu=(); one_limit_cpu=(); mem_cli_cpu=(); mem_limit_cpu=()
mem_cli=(); mem_limit=(); disk_cli=(); disk_limit=(); big_cli=(); big_limit=(); two=()
pair_at_once=(); pair_in_turn=()
for _ in $(seq "$rounds"); do
    read -r wall cpu < <(one_process "$limit")
    one_limit+=("$wall"); one_limit_cpu+=("$cpu")
    read -r wall cpu < <(one_process "$cli")
    one_cli+=("$wall"); one_cli_cpu+=("$cpu")
    fresh "$work/jars"
    mem_limit+=("$(seconds "$limit" "$work/jars")")
    fresh "$work/jars"
    mem_cli+=("$(seconds "$cli" -j 1 "$work/jars")")
    fresh "$work/jars"
    mem_limit_cpu+=("$(processor_seconds "$limit" "$work/jars")")
    fresh "$work/jars"
    mem_cli_cpu+=("$(processor_seconds "$cli" -j 1 "$work/jars")")
    fresh "$work/jars"
    two+=("$(seconds "$cli" -j 2 "$work/jars")")
    fresh "$work/half1" "$work/half2"
    pair_at_once+=("$(seconds bash -c '"$0" "$1" & "$0" "$2"; wait' "$limit" "$work/half1" "$work/half2")")
    fresh "$work/half1" "$work/half2"
    pair_in_turn+=("$(seconds bash -c '"$0" "$1"; "$0" "$2"; wait' "$limit" "$work/half1" "$work/half2")")
    fresh "$disk/jars"
    disk_limit+=("$(seconds "$limit" "$disk/jars")")
    fresh "$disk/jars"
    disk_cli+=("$(seconds "$cli" -j 1 "$disk/jars")")
    fresh "$work/big"
    big_limit+=("$(seconds "$limit" "$work/big")")
    fresh "$work/big"
    big_cli+=("$(seconds "$cli" -j 1 "$work/big")")
done
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -1; }
fresh "$work/big"
big_rss=$(peak "$cli" -j 1 "$work/big")
fresh "$work/big"
limit_rss=$(peak "$limit" "$work/big")

o_cli=$(median "${one_cli[@]}"); o_limit=$(median "${one_limit[@]}")
oc_cli=$(median "${one_cli_cpu[@]}"); oc_limit=$(median "${one_limit_cpu[@]}")
mc_cli=$(median "${mem_cli_cpu[@]}"); mc_limit=$(median "${mem_limit_cpu[@]}")
m_cli=$(median "${mem_cli[@]}"); m_limit=$(median "${mem_limit[@]}")
d_cli=$(median "${disk_cli[@]}"); d_limit=$(median "${disk_limit[@]}")
b_cli=$(median "${big_cli[@]}"); b_limit=$(median "${big_limit[@]}")
j2=$(median "${two[@]}")
p_once=$(median "${pair_at_once[@]}"); p_turn=$(median "${pair_in_turn[@]}")
printf 'one suite, one process (%d in turn): limit %.2f ms, tarnex-cli %.2f ms, ratio %.2f\n' \
    "$one_runs" "$(ratio "$o_limit" 0.001)" "$(ratio "$o_cli" 0.001)" "$(ratio "$o_cli" "$o_limit")"
printf 'one suite, one process, processor time: limit %.2f ms, tarnex-cli %.2f ms, ratio %.2f\n' \
    "$(ratio "$oc_limit" 0.001)" "$(ratio "$oc_cli" 0.001)" "$(ratio "$oc_cli" "$oc_limit")"
printf '%d suites, memory file system: limit %.3f s, tarnex-cli -j 1 %.3f s, ratio %.2f\n' \
    "$count" "$m_limit" "$m_cli" "$(ratio "$m_cli" "$m_limit")"
printf '%d suites, memory file system, processor time: limit %.3f s, tarnex-cli -j 1 %.3f s, ratio %.2f\n' \
    "$count" "$mc_limit" "$mc_cli" "$(ratio "$mc_cli" "$mc_limit")"
printf '%d suites, disk: limit %.3f s, tarnex-cli -j 1 %.3f s, ratio %.2f\n' \
    "$count" "$d_limit" "$d_cli" "$(ratio "$d_cli" "$d_limit")"
printf '%d entries, manifest last: limit %.3f s, tarnex-cli %.3f s, ratio %.2f\n' \
    "$entries" "$b_limit" "$b_cli" "$(ratio "$b_cli" "$b_limit")"
printf '%d entries: tarnex-cli peak resident memory %d KiB (%.1f MiB), the limit %d KiB\n' \
    "$entries" "$big_rss" "$(ratio "$big_rss" 1024)" "$limit_rss"
printf '%d suites: tarnex-cli -j 2 %.3f s against -j 1 %.3f s, ratio %.2f (on %d cores, load %s)\n' \
    "$count" "$j2" "$m_cli" "$(ratio "$j2" "$m_cli")" "$(nproc)" "$(cut -d' ' -f1 /proc/loadavg)"
printf 'this machine: two limit programs at once %.3f s against in turn %.3f s, ratio %.2f\n' \
    "$p_once" "$p_turn" "$(ratio "$p_once" "$p_turn")"
