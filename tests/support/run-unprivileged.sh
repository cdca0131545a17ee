#!/usr/bin/env bash
# Runs some tests of a GoogleTest binary as an unprivileged user: run-unprivileged.sh BINARY FILTER
# Root reads every folder, so the tests of unreadable folders skip under root; CI runs as root,
# and this is how they still run there. The run fails if any of them skipped or none ran.
set -euo pipefail
binary=$1
filter=$2
user=nobody
group=nogroup

if [ "$(id -u)" -ne 0 ]; then
    exec "$binary" --gtest_filter="$filter"
fi

# A temporary folder the unprivileged user owns, for the tests' homes and temporary files.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chown "$user:$group" "$scratch"
chmod 700 "$scratch"

log="$scratch.log"
trap 'rm -rf "$scratch" "$log"' EXIT
status=0
setpriv --reuid="$user" --regid="$group" --clear-groups \
    env HOME="$scratch" TMPDIR="$scratch" "$binary" --gtest_filter="$filter" >"$log" 2>&1 ||
    status=$?
cat "$log"
if [ "$status" -ne 0 ]; then
    exit "$status"
fi
if grep -q '^\[  SKIPPED \]' "$log"; then
    echo "run-unprivileged.sh: a test skipped as $user" >&2
    exit 1
fi
if ! grep -q '^\[  PASSED  \] [1-9]' "$log"; then
    echo "run-unprivileged.sh: no test ran as $user" >&2
    exit 1
fi
