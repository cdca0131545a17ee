#!/usr/bin/env bash
# Fails when an include goes up a layer: check-layers.sh SOURCE_DIR. Inside the core the order is
# text, files, archive, descriptor, signing, pass, each folder including only itself and the
# folders before it; above the core, ui and banner never include each other, app includes both,
# cli includes the core only, and the core includes none of them.
set -euo pipefail
cd "$1/src"
grep -rHo --include='*.h' --include='*.cpp' '^#include "[a-z]*/[^"]*"' core ui banner app cli |
    awk -F: '
    BEGIN {
        split("text files archive descriptor signing pass", order, " ")
        for (i = 1; i <= 6; i++) rank["core/" order[i]] = i
        # Above the core: which of the other top folders each may include.
        may["ui"] = "ui"; may["banner"] = "banner"; may["app"] = "app ui banner"; may["cli"] = "cli"
        bad = 0
    }
    # The layer of a path: core/<folder>, or its top folder.
    function layer(path,   parts) {
        split(path, parts, "/")
        return parts[1] == "core" ? "core/" parts[2] : parts[1]
    }
    {
        file = $1
        included = $2
        sub(/^#include "/, "", included)
        sub(/"$/, "", included)
        from = layer(file)
        to = layer(included)
        if (from in rank) {
            ok = (to in rank) && rank[to] <= rank[from]
        } else if (!(from in may)) {
            ok = 0
        } else if (to in rank) {
            ok = 1
        } else {
            ok = index(" " may[from] " ", " " to " ") > 0
        }
        if (!ok) {
            print file ": includes " included ", which is above its layer" > "/dev/stderr"
            bad = 1
        }
    }
    END { exit bad }'
