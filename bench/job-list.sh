#!/usr/bin/env bash
# The job list at scale (default 100,000 rows): adding, scrolling through, selecting every other
# row and deleting those, on our list model against a QStandardItemModel peer in the same run.
set -euo pipefail
source "$(dirname "$0")/common.sh"
"$build/bench/tarnex_bench" job-list "${1:-100000}" 2>/dev/null | awk '
    { t[$1] = $2; print }
    END {
        split("add scroll select delete-half", step, " ")
        for (i = 1; i <= 4; i++)
            printf "ratio ours/peer %s %.3f\n", step[i], t["ours-" step[i]] / t["peer-" step[i]]
    }'
