#!/usr/bin/env bash
# Installs the Debian packages Tarnex needs, when any is missing:
#   scripts/setup.sh build   what building and running the two programs needs
#   scripts/setup.sh         that and everything the tests, sanitizer builds, fuzzing and the
#                            package check use
set -euo pipefail

# Building tarnex and tarnex-cli (libmicrohttpd: the server of tarnex-cli serve; libqrencode:
# the QR codes of its --qr; libxcb1-dev: tarnex asks whether its X display answers before Qt
# starts), and what the window program needs at run time (a CJK font, Qt's own translations for
# its dialogs).
build_packages=(
    cmake g++ ninja-build pkg-config
    qt6-base-dev qt6-webengine-dev libqt6webenginecore6-bin libgl-dev libxcb1-dev
    libminizip-dev zlib1g-dev libssl-dev libmicrohttpd-dev libqrencode-dev
    fonts-noto-cjk qt6-translations-l10n
)
# The tests: GoogleTest, test keys made with openssl, windows under Xvfb and a window manager,
# clang for the fuzzers and the naming check, the package's own checks, curl as the HTTP client
# of the server's tests, make for the README's make rule, liburiparser as a strict reader
# of the URLs descriptors get, python3 for the naming check (tests/check-naming.py).
test_packages=(
    libgtest-dev openssl xvfb xauth locales
    clang libclang-rt-14-dev clang-format-14 clang-tidy-14
    openbox xdotool wmctrl x11-utils
    desktop-file-utils appstream lintian dpkg-dev file gettext devscripts bash-completion curl
    make liburiparser-dev libc-l10n python3
)

packages=("${build_packages[@]}")
if [ "${1:-}" != build ]; then
    packages+=("${test_packages[@]}")
fi

sudo=()
if [ "$(id -u)" -ne 0 ]; then
    sudo=(sudo)
fi

# The tests check that names fold the same under a Turkish locale, where "i" is not "I", and
# that tarnex-cli speaks the user's language in the user's character set under Chinese locales
# (the C library's own error texts come from libc-l10n).
make_test_locale() {
    local name charmap
    for name in tr_TR.UTF-8 zh_CN.UTF-8 zh_CN.GBK; do
        charmap=${name#*.}
        # locale -a lists names as glibc normalizes them: zh_CN.utf8, zh_CN.gbk.
        if ! locale -a 2>/dev/null | grep -qixF "${name%.*}.${charmap//-/}"; then
            "${sudo[@]}" localedef -i "${name%.*}" -f "$charmap" "$name"
        fi
    done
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
if [ "${1:-}" != build ]; then
    make_test_locale
fi
