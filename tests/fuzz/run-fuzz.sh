#!/usr/bin/env bash
# Runs the conversion fuzzer for a bounded time over fresh seeds: run-fuzz.sh SEEDS FUZZER DIR SECONDS
set -euo pipefail
seeds_tool=$1 fuzzer=$2 dir=$3 seconds=$4
rm -rf "$dir/seeds" "$dir/corpus"
mkdir -p "$dir/seeds" "$dir/corpus"
"$seeds_tool" "$dir/seeds"
# New inputs go into corpus/; crashes would land in DIR, named crash-*.
exec "$fuzzer" -max_total_time="$seconds" -max_len=65536 -rss_limit_mb=4096 -timeout=30 \
    -print_final_stats=1 -dict="$(dirname "$0")/zip.dict" -artifact_prefix="$dir/" \
    "$dir/corpus" "$dir/seeds"
