#!/usr/bin/env bash
# Starts the window program under Xvfb with a few rows and saves a picture of the screen
# (default docs/screenshot.png), and one with the file dialog open beside the main window
# (default docs/screenshot-file-dialog.png).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
"$here/scripts/build.sh" default
out=$(realpath -m "${1:-$here/docs/screenshot.png}")
dialog_out=$(realpath -m "${2:-$here/docs/screenshot-file-dialog.png}")
mkdir -p "$(dirname "$out")"
# The banner's web engine refuses to start as root with its sandbox on.
sandbox=()
[ "$(id -u)" -eq 0 ] && sandbox=(QTWEBENGINE_DISABLE_SANDBOX=1)
xvfb-run -a -s "-screen 0 1280x640x24" env QT_QPA_PLATFORM=xcb "${sandbox[@]}" \
    "$here/build/default/scripts/screenshot/tarnex_screenshot" "$out" "$dialog_out"
echo "saved $out and $dialog_out"
