#!/usr/bin/env bash
# Installs what the peers of the benchmarks need and the tests do not: a JDK, Python, GNU time
# (for peak memory), nginx (the web server serve is measured against) and curl (its clients).
# With packages named, only those.
# usage: bench/setup-peers.sh [PACKAGE...]
set -euo pipefail
wanted=("$@")
[ ${#wanted[@]} -eq 0 ] && wanted=(default-jdk-headless python3 time nginx-light curl)
missing=()
for package in "${wanted[@]}"; do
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
