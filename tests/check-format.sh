#!/usr/bin/env bash
# Fails when clang-format would change any C++ file of the repository: check-format.sh SOURCE_DIR
set -euo pipefail
cd "$1"
find . \( -name build -o -name .git \) -prune -o \( -name '*.h' -o -name '*.cpp' \) -print0 |
    xargs -0 clang-format-14 --dry-run --Werror
