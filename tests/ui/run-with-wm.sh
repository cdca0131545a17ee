#!/usr/bin/env bash
# Runs a test program on a real X server with a real window manager: a fresh Xvfb display and
# openbox on it, both ended afterwards. run-with-wm.sh PROGRAM [ARGS...]
set -euo pipefail
display=""
for n in $(seq 90 140); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
[ -n "$display" ] || { echo "no free X display" >&2; exit 1; }
Xvfb "$display" -screen 0 "${TARNEX_TEST_SCREEN:-1024x768x24}" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "${openbox:-}" "$xvfb" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.05
done
export DISPLAY=$display
# Starts the window manager, which owns the screen once it has set its supporting-window
# property.
startWindowManager() {
    openbox --sm-disable >/dev/null 2>&1 &
    openbox=$!
    for _ in $(seq 1 100); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
        sleep 0.05
    done
}
startWindowManager
# A real window manager answers in its own time, and a loaded machine can outlast a wait: a
# failed run is tried once more, and says so, before it counts. A window manager that has
# gone meanwhile is started again for it.
if ! QT_QPA_PLATFORM=xcb "$@"; then
    echo "run-with-wm.sh: the run failed; trying once more" >&2
    if ! kill -0 "$openbox" 2>/dev/null; then
        echo "run-with-wm.sh: the window manager had gone; starting it again" >&2
        startWindowManager
    fi
    QT_QPA_PLATFORM=xcb "$@"
fi
