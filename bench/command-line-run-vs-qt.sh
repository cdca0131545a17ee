#!/usr/bin/env bash
# A command-line run of the window program, `tarnex game.jar`, from process start to exit under
# Xvfb, against the least a Qt Widgets program does to show a window (tarnex_show_once); in one
# run, the fastest of RUNS each (default 15), and the peak memory of each.
# BUILD names the build folder (default build/default).
set -euo pipefail
source "$(dirname "$0")/common.sh"
runs=${1:-15}
unset QT_QPA_PLATFORM
# The banner's web engine refuses to start as root with its sandbox on; a run that closes by
# itself must not start it at all, so allowing it here hides nothing.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
python3 - "$work/game.jar" <<'PY'
import sys, zipfile
with zipfile.ZipFile(sys.argv[1], "w") as z:
    z.writestr("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\nMIDlet-Name: Game\r\n"
               "MIDlet-Version: 1.0\r\nMIDlet-Vendor: Us\r\nMIDlet-1: Game, , g.Main\r\n"
               "MicroEdition-Profile: MIDP-2.0\r\nMicroEdition-Configuration: CLDC-1.1\r\n")
    z.writestr("g/Main.class", "code")
PY
inner=$(mktemp -p "$work")
cat >"$inner" <<'INNER'
set -euo pipefail
export QT_QPA_PLATFORM=xcb
measure() {  # command... -> "seconds kib" per run, one line each
    for _ in $(seq "$RUNS"); do
        start=$(date +%s.%N)
        /usr/bin/time -f '%M' -o "$WORK/kib" "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(cat "$WORK/kib")"
    done
}
cd "$WORK"
measure "$APP" game.jar >"$WORK/app.txt"
measure "$PEER" >"$WORK/peer.txt"
INNER
RUNS=$runs WORK=$work APP=$build/src/app/tarnex PEER=$build/bench/tarnex_show_once \
    xvfb-run -a -s "-screen 0 1280x800x24" bash "$inner"
app_t=$(fastest $(cut -d' ' -f1 "$work/app.txt"))
peer_t=$(fastest $(cut -d' ' -f1 "$work/peer.txt"))
app_m=$(cut -d' ' -f2 "$work/app.txt" | sort -g | tail -1)
peer_m=$(cut -d' ' -f2 "$work/peer.txt" | sort -g | tail -1)
printf 'tarnex game.jar   %.3f s  peak %.1f MiB\n' "$app_t" "$(awk -v k="$app_m" 'BEGIN { print k / 1024 }')"
printf 'show-once peer    %.3f s  peak %.1f MiB\n' "$peer_t" "$(awk -v k="$peer_m" 'BEGIN { print k / 1024 }')"
printf 'ratio %.2f\n' "$(ratio "$app_t" "$peer_t")"
