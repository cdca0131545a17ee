#!/usr/bin/env bash
# The lint step, run after a build: every include goes down the layers, every C++ file is as
# clang-format 14 writes it, and every name in src/ follows the house's naming. The naming check
# reads the build's compile commands and dependency records, and checks again only the files
# whose inputs changed since they last passed (tests/check-naming.py).
#   scripts/lint.sh [BUILD_DIR]     (default: build/default)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build/default}
status=0
"$here/tests/check-layers.sh" "$here" || status=1
"$here/tests/check-format.sh" "$here" || status=1
"$here/tests/check-naming.py" "$here" "$build" || status=1
exit $status
