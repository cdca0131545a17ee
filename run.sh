#!/usr/bin/env bash
# Installs what building needs, builds the two programs alone, and converts the given archives
# and folders with tarnex-cli (the archives in examples/ when none are given).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh" build
"$here/scripts/build.sh" release
if [ $# -eq 0 ]; then
    set -- "$here/examples"
fi
status=0
"$here/build/release/src/cli/tarnex-cli" -- "$@" || status=$?
if [ "$*" = "$here/examples" ]; then
    for descriptor in "$here"/examples/*.jad; do
        echo "--- $descriptor"
        cat "$descriptor"
        echo
    done
fi
exit $status
