#!/usr/bin/env bash
# Runs a test program on a real X server with a real window manager: a fresh Xvfb display and
# openbox on it, both ended afterwards. run-with-wm.sh PROGRAM [ARGS...]
#
# The program starts only once both are ready, however long a loaded machine takes to get
# there: Xvfb picks a free display itself and names it once it takes connections (two runs at
# once, from two build folders, never share one), and openbox counts as ready once it answers as
# the screen's window manager. A start that never gets there fails with a clear message.
set -euo pipefail
readyWithin=${TARNEX_TEST_SETUP_SECONDS:-120}
work=$(mktemp -d)
trap 'kill ${openbox:-} ${xvfb:-} 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT

mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${TARNEX_TEST_SCREEN:-1024x768x24}" -nolisten tcp \
    3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
number=""
read -r -t "$readyWithin" number <"$work/display" || true
if [ -z "$number" ]; then
    echo "run-with-wm.sh: Xvfb named no display within $readyWithin s" >&2
    exit 1
fi
export DISPLAY=":$number"

# Ready: the supporting window the property names exists and carries the manager's name.
windowManagerAnswers() {
    wmctrl -m 2>/dev/null | grep -q '^Name: Openbox'
}
openbox --sm-disable >/dev/null 2>&1 &
openbox=$!
deadline=$((SECONDS + readyWithin))
until windowManagerAnswers; do
    if ! kill -0 "$openbox" 2>/dev/null; then
        echo "run-with-wm.sh: openbox ended before it managed the screen" >&2
        exit 1
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        echo "run-with-wm.sh: openbox did not manage the screen within $readyWithin s" >&2
        exit 1
    fi
    sleep 0.05
done

QT_QPA_PLATFORM=xcb "$@"
