#!/usr/bin/env bash
# Installs the Debian packages Tarnex builds and tests with, when any is missing.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev
    libminizip-dev zlib1g-dev libgtest-dev libssl-dev openssl
    fonts-noto-cjk xvfb xauth
    locales clang libclang-rt-14-dev clang-format-14
    qt6-translations-l10n openbox xdotool wmctrl x11-utils
    desktop-file-utils appstream lintian dpkg-dev file gettext devscripts bash-completion
)

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

# The tests check that names fold the same under a Turkish locale, where "i" is not "I".
make_test_locale() {
    if ! locale -a 2>/dev/null | grep -qi '^tr_TR\.utf-\?8$'; then
        "${sudo[@]}" localedef -i tr_TR -f UTF-8 tr_TR.UTF-8
    fi
}

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
make_test_locale
