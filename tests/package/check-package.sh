#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary root and runs the
# unpacked tarnex-cli on an example archive; validates the desktop entry and the metainfo, has
# lintian and hardening-check look at the package and its programs, tries the bash completion,
# and builds the package again to see that the same bytes come out.
# check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "package check failed: $*" >&2
    exit 1
}
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config
# The package's file times must come from the last commit by themselves.
unset SOURCE_DATE_EPOCH

cpack --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
deb=$(ls "$work"/out/tarnex_*_*.deb)
echo "built $(basename "$deb")"
dpkg-deb -x "$deb" "$work/root"

mkdir "$work/jars"
cp "$source/examples/hello.jar" "$work/jars/"
"$work/root/usr/bin/tarnex-cli" "$work/jars/hello.jar"
grep -q "^MIDlet-Jar-URL: hello.jar" "$work/jars/hello.jad"
[ -f "$work/root/usr/share/tarnex/ad.htm" ]
[ -f "$work/root/usr/share/man/man1/tarnex-cli.1.gz" ]
for size in 16 32 48 64 128 256; do
    [ -f "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tarnex.png" ]
done

desktop-file-validate "$work/root/usr/share/applications/org.tarnex.Tarnex.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.tarnex.Tarnex.metainfo.xml"
# Errors and hardening tags fail the check; lintian's other tags are shown.
lintian --pedantic --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt"
if grep -q -e '^E:' -e 'hardening' "$work/lintian.txt"; then
    fail "lintian reports errors or missing hardening"
fi
# Stack protector, fortified calls, read-only relocations, immediate binding, PIE. Control-flow
# protection is left out: Debian 12's start-up objects lack it, so no program linked there is
# marked with it, whatever its own code was built with.
hardening-check --nocfprotection "$work"/root/usr/bin/tarnex "$work"/root/usr/bin/tarnex-cli ||
    fail "hardening-check"

# The engine's helper program once in Depends, however the dependencies were put together.
[ "$(dpkg-deb -f "$deb" Depends | grep -o 'libqt6webenginecore6-bin' | wc -l)" -eq 1 ] ||
    fail "libqt6webenginecore6-bin is not named exactly once in Depends"
# tarnex-cli serve's HTTP library, from the binary's own needs.
dpkg-deb -f "$deb" Depends | grep -q 'libmicrohttpd12' || fail "libmicrohttpd12 is not in Depends"
grep -q '^License: Expat$' "$work/root/usr/share/doc/tarnex/copyright" || fail "no Expat licence"

# Both programs complete archives whatever the letter case of ".jar", and folders.
completions=$work/root/usr/share/bash-completion/completions
mkdir "$work/complete" "$work/complete/sub"
touch "$work/complete/x.jAr" "$work/complete/y.JAR" "$work/complete/notes.txt"
for program in tarnex tarnex-cli; do
    offered=$(cd "$work/complete" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/$2"
        COMP_WORDS=("$2" ""); COMP_CWORD=1; COMP_LINE="$2 "; COMP_POINT=${#COMP_LINE}
        "$(complete -p "$2" | sed "s/.*-F \([^ ]*\) .*/\1/")" "$2" "" "$2"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completions" "$program")
    [ "$offered" = "sub x.jAr y.JAR " ] || fail "$program completes: $offered"
done

# File times are the last commit's, so a second build of the same commit gives the same bytes.
if commit_time=$(git -C "$source" log -1 --format=%ct 2>/dev/null); then
    [ "$(stat -c %Y "$work/root/usr/bin/tarnex-cli")" -eq "$commit_time" ] ||
        fail "file times in the package are not the last commit's"
fi
cpack --config "$build/CPackConfig.cmake" -B "$work/again" >/dev/null
cmp "$deb" "$work/again/$(basename "$deb")" || fail "a second build gives other bytes"
echo "package checked"
