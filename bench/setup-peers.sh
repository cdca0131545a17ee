#!/usr/bin/env bash
# Installs what the peers of the benchmarks need and the tests do not: a JDK, Python and GNU
# time (for peak memory).
set -euo pipefail
missing=()
for package in default-jdk-headless python3 time; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
