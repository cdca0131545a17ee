#!/usr/bin/env bash
# Sets everything up, builds, and runs every test: the whole suite in the normal build, then the
# core and tarnex-cli tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cd "$here"
scripts/setup.sh
scripts/build.sh default
ctest --preset default
scripts/build.sh asan
ctest --preset asan
