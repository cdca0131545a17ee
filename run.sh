#!/usr/bin/env bash
# Sets everything up, builds, and converts the given archives and folders with tarnex-cli
# (the archives in examples/ when none are given).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" default
if [ $# -eq 0 ]; then
    set -- "$here/examples"
fi
status=0
"$here/build/default/src/cli/tarnex-cli" -- "$@" || status=$?
if [ "$*" = "$here/examples" ]; then
    for descriptor in "$here"/examples/*.jad; do
        echo "--- $descriptor"
        cat "$descriptor"
        echo
    done
fi
exit $status
