#!/usr/bin/env bash
# Runs the installed window program as a user starts it: as an ordinary user (nobody, when run
# as root: as root the banner's web engine never starts), with a home of its own, on the X
# display this runs on (tests/ui/run-with-wm.sh gives one with openbox). The banner host is a
# local stand-in; the check passes once the program's banner page has loaded from it (the page
# asks for its style sheet while it loads), and the program then ends with status 0 on SIGTERM.
# installed-window.sh ROOT PAGE_SERVER SCRATCH
set -euo pipefail
root=$1 page_server=$2 scratch=$3
fail() {
    echo "installed window check failed: $*" >&2
    exit 1
}
mkdir -p "$scratch"
served=$(mktemp "$scratch/served.XXXXXX")
"$page_server" >"$served" &
server=$!
app=""
trap 'kill $server ${app:-} 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
    grep -q '^port ' "$served" && break
    sleep 0.05
done
port=$(sed -n 's/^port //p' "$served")
[ -n "$port" ] || fail "the page server did not start"

home=$(mktemp -d "$scratch/home.XXXXXX")
as_user=()
if [ "$(id -u)" -eq 0 ]; then
    chown nobody:nogroup "$home"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
"${as_user[@]}" env -u XDG_CONFIG_HOME -u XDG_CACHE_HOME -u XDG_DATA_HOME -u XDG_RUNTIME_DIR \
    -u QTWEBENGINE_DISABLE_SANDBOX HOME="$home" TMPDIR="$home" LANG=zh_CN.UTF-8 \
    TARNEX_AD_HOST="127.0.0.1:$port" "$root/usr/bin/tarnex" >"$home.log" 2>&1 &
app=$!
# Seconds where it works; two minutes, for a busy machine, before the run counts as failed.
loaded=""
for _ in $(seq 1 1200); do
    if grep -qx '/seen.css' "$served"; then
        loaded=yes
        break
    fi
    kill -0 "$app" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$loaded" ]; then
    cat "$home.log" >&2
    fail "the banner page never loaded (asked for: $(grep -v '^port ' "$served" | tr '\n' ' '))"
fi
kill -TERM "$app"
status=0
wait "$app" || status=$?
app=""
[ "$status" -eq 0 ] || { cat "$home.log" >&2; fail "tarnex ended with status $status"; }
echo "the installed tarnex showed its banner page"
