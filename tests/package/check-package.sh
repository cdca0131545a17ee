#!/usr/bin/env bash
# Builds the Debian package from a build folder, unpacks it into a temporary root and runs the
# unpacked tarnex-cli on an example archive; validates the desktop entry and the metainfo, and
# has lintian check the package. check-package.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1 source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CACHE_HOME=$work/cache XDG_CONFIG_HOME=$work/config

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
# Errors fail the check; lintian's other tags are shown.
lintian --tag-display-limit 0 "$deb" 2>/dev/null | tee "$work/lintian.txt"
! grep -q '^E:' "$work/lintian.txt"
echo "package checked"
