#!/usr/bin/env bash
# Builds the Debian packages from a build folder (tarnex-cli, and tarnex when the window program
# is built), unpacks them into a temporary root and runs the unpacked tarnex-cli on an example,
# signing included; installs both with dpkg into a root of their own and runs the installed
# tarnex there as an ordinary user under openbox on Xvfb until its banner page has loaded, and
# runs the window start tests against it;
# validates the desktop entry and the metainfo, has lintian and
# hardening-check look at the packages and their programs, checks that tarnex-cli needs nothing
# of Qt, tries the bash completion, and builds the packages again to see that the same bytes come
# out.
# check-package.sh BUILD_DIR SOURCE_DIR BANNER_PAGE_SERVER WINDOW_START_TESTS
set -euo pipefail
build=$1 source=$2 page_server=$3 window_tests=$4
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
cli_deb=$(ls "$work"/out/tarnex-cli_*_*.deb)
gui_deb=$(ls "$work"/out/tarnex_*_*.deb)
debs=("$cli_deb" "$gui_deb")
for deb in "${debs[@]}"; do
    echo "built $(basename "$deb")"
    dpkg-deb -x "$deb" "$work/root"
done

# Each program in its own package, with its manual page and completion.
cli_files=$(dpkg-deb -c "$cli_deb")
gui_files=$(dpkg-deb -c "$gui_deb")
! grep -q -e '/usr/bin/tarnex$' -e '/ad\.htm$' -e '/tarnex\.1\.gz$' <<<"$cli_files" ||
    fail "tarnex-cli holds files of the window program"
for file in usr/bin/tarnex-cli usr/share/man/man1/tarnex-cli.1.gz \
    usr/share/bash-completion/completions/tarnex-cli usr/share/doc/tarnex-cli/copyright; do
    grep -q "\./$file\$" <<<"$cli_files" || fail "tarnex-cli lacks /$file"
done
grep -q '/tarnex/tarnex-signing\.so$' <<<"$cli_files" || fail "no signing module"
# The window program's banner module, beside the signing module, in the window program's package.
grep -q '\./usr/lib/[^/]*/tarnex/tarnex-banner\.so$' <<<"$gui_files" ||
    fail "tarnex lacks its banner module"
! grep -q 'tarnex-banner\.so' <<<"$cli_files" || fail "tarnex-cli holds the banner module"
for file in usr/bin/tarnex usr/share/man/man1/tarnex.1.gz usr/share/tarnex/ad.htm \
    usr/share/bash-completion/completions/tarnex usr/share/doc/tarnex/copyright; do
    grep -q "\./$file\$" <<<"$gui_files" || fail "tarnex lacks /$file"
done
# A CI image installs tarnex-cli without any of Qt or its web engine.
if grep -qi -e 'qt' -e 'libgl' <<<"$(dpkg-deb -f "$cli_deb" Depends)"; then
    fail "tarnex-cli depends on Qt: $(dpkg-deb -f "$cli_deb" Depends)"
fi

# A machine that has the one package of 1.0.0.1, which held tarnex-cli too, takes the two
# packages over it: dpkg, in a root of its own and as apt calls it, installs them over a
# stand-in for the old one.
old="$work/old-package"
mkdir -p "$old/DEBIAN" "$old/usr/bin" "$work/sys/var/lib/dpkg/"{info,updates,triggers}
printf 'Package: tarnex\nVersion: 1.0.0.1\nArchitecture: %s\nMaintainer: %s\nDescription: %s\n' \
    "$(dpkg --print-architecture)" "Tarnex developers <dev@tarnex.invalid>" "old" \
    >"$old/DEBIAN/control"
echo "old tarnex-cli" >"$old/usr/bin/tarnex-cli"
touch "$work/sys/var/lib/dpkg/status"
dpkg-deb -Zgzip --root-owner-group --build "$old" "$work/old.deb" >/dev/null
in_root=(dpkg --root="$work/sys" --admindir="$work/sys/var/lib/dpkg" --log=/dev/null
    --force-not-root --force-script-chrootless --force-depends --auto-deconfigure)
"${in_root[@]}" -i "$work/old.deb" >/dev/null
"${in_root[@]}" -i "$cli_deb" "$gui_deb" >/dev/null 2>"$work/upgrade.txt" ||
    fail "the packages do not install over the one of 1.0.0.1: $(cat "$work/upgrade.txt")"
cmp -s "$work/sys/usr/bin/tarnex-cli" "$work/root/usr/bin/tarnex-cli" ||
    fail "tarnex-cli was not taken over from the old package"

# The installed window program as a user starts it: it finds the banner module where its package
# put it, and the banner's page loads in the web engine. The user must reach the installed root.
chmod o+x "$work"
"$source/tests/ui/run-with-wm.sh" "$source/tests/package/installed-window.sh" "$work/sys" \
    "$page_server" "$work/window" || fail "the installed tarnex showed no banner page"
# The window tests, against the installed program: one native window from the first map until
# the banner has loaded, a maximized window kept, no creeping from start to start.
TARNEX_APP_UNDER_TEST="$work/sys/usr/bin/tarnex" "$source/tests/ui/run-with-wm.sh" \
    "$source/tests/support/run-unprivileged.sh" "$window_tests" "-*smallScreen*" ||
    fail "the installed tarnex failed the window tests"

mkdir "$work/jars"
cp "$source/examples/hello.jar" "$work/jars/"
"$work/root/usr/bin/tarnex-cli" "$work/jars/hello.jar"
grep -q "^MIDlet-Jar-URL: hello.jar" "$work/jars/hello.jad"
# Signing and the check of a signature load the packaged module.
openssl req -x509 -newkey rsa:2048 -nodes -days 30 -subj "/CN=Package Check" \
    -keyout "$work/signer.key" -out "$work/signer.pem" 2>/dev/null
"$work/root/usr/bin/tarnex-cli" --sign "$work/signer.key" --certificate "$work/signer.pem" \
    "$work/jars/hello.jar"
"$work/root/usr/bin/tarnex-cli" --check --strict --trust "$work/signer.pem" "$work/jars/hello.jar"
[ -f "$work/root/usr/share/tarnex/ad.htm" ]
for size in 16 32 48 64 128 256; do
    [ -f "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/tarnex.png" ]
done

desktop-file-validate "$work/root/usr/share/applications/org.tarnex.Tarnex.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.tarnex.Tarnex.metainfo.xml"
# Errors and hardening tags fail the check; lintian's other tags are shown.
for deb in "${debs[@]}"; do
    lintian --pedantic --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt"
    if grep -q -e '^E:' -e 'hardening' "$work/lintian.txt"; then
        fail "lintian reports errors or missing hardening in $(basename "$deb")"
    fi
done
# Stack protector, fortified calls, read-only relocations, immediate binding, PIE. Control-flow
# protection is left out: Debian 12's start-up objects lack it, so no program linked there is
# marked with it, whatever its own code was built with.
hardening-check --nocfprotection "$work"/root/usr/bin/tarnex "$work"/root/usr/bin/tarnex-cli ||
    fail "hardening-check"
# The signing module calls no function whose buffer size the compiler knows, so it has no
# fortified call to show; the rest holds for it as for the programs.
hardening-check --nocfprotection --nofortify "$work"/root/usr/lib/*/tarnex/tarnex-signing.so ||
    fail "hardening-check of the signing module"
hardening-check --nocfprotection "$work"/root/usr/lib/*/tarnex/tarnex-banner.so ||
    fail "hardening-check of the banner module"

# The engine's helper program once in Depends, however the dependencies were put together.
[ "$(dpkg-deb -f "$gui_deb" Depends | grep -o 'libqt6webenginecore6-bin' | wc -l)" -eq 1 ] ||
    fail "libqt6webenginecore6-bin is not named exactly once in Depends"
# tarnex-cli serve's HTTP library, from the binary's own needs.
grep -q 'libmicrohttpd12' <<<"$(dpkg-deb -f "$cli_deb" Depends)" ||
    fail "libmicrohttpd12 is not in the Depends of tarnex-cli"
# The QR codes of serve --qr, loaded as the HTTP library is.
grep -q 'libqrencode4' <<<"$(dpkg-deb -f "$cli_deb" Depends)" ||
    fail "libqrencode4 is not in the Depends of tarnex-cli"
for package in tarnex tarnex-cli; do
    grep -q '^License: Expat$' "$work/root/usr/share/doc/$package/copyright" ||
        fail "no Expat licence in $package"
done

# Both programs complete archives whatever the letter case of ".jar", and folders; the window
# program also its options.
completions=$work/root/usr/share/bash-completion/completions
mkdir "$work/complete" "$work/complete/sub"
touch "$work/complete/x.jAr" "$work/complete/y.JAR" "$work/complete/notes.txt"
complete_word() {
    (cd "$work/complete" && bash -c '
        source /usr/share/bash-completion/bash_completion
        source "$1/$2"
        COMP_WORDS=("$2" "$3"); COMP_CWORD=1; COMP_LINE="$2 $3"; COMP_POINT=${#COMP_LINE}
        "$(complete -p "$2" | sed "s/.*-F \([^ ]*\) .*/\1/")" "$2" "$3" "$2"
        printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completions" "$1" "$2")
}
for program in tarnex tarnex-cli; do
    offered=$(complete_word "$program" "")
    [ "$offered" = "sub x.jAr y.JAR " ] || fail "$program completes: $offered"
done
offered=$(complete_word tarnex --o)
[ "$offered" = "--open " ] || fail "tarnex completes --o to: $offered"

# File times are the last commit's, so a second build of the same commit gives the same bytes.
if commit_time=$(git -C "$source" log -1 --format=%ct 2>/dev/null); then
    [ "$(stat -c %Y "$work/root/usr/bin/tarnex-cli")" -eq "$commit_time" ] ||
        fail "file times in the package are not the last commit's"
fi
cpack --config "$build/CPackConfig.cmake" -B "$work/again" >/dev/null
for deb in "${debs[@]}"; do
    cmp "$deb" "$work/again/$(basename "$deb")" || fail "a second build gives other bytes"
done
echo "packages checked"
