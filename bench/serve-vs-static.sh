#!/usr/bin/env bash
# tarnex-cli serve against a plain static file server, python3 -m http.server, over the same N
# small MIDlet suites (default 1572): CLIENTS clients at once (default 50), each fetching every
# suite's descriptor once on a connection of its own (curl, one process a client, keeping its
# connection open where the server lets it). tarnex-cli serve makes each descriptor from its
# archive when it is first asked for (and keeps it while the files stay as they were); the
# static server sends descriptors that tarnex-cli wrote beforehand beside copies of the same
# archives. Each figure is the best of ROUNDS runs (default 3), the servers taking turns; peak
# resident memory is the server's own, over the whole of its runs.
# usage: bench/serve-vs-static.sh [N] [CLIENTS] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-1572}
clients=${2:-50}
rounds=${3:-3}
cli=$build/src/cli/tarnex-cli
command -v curl >/dev/null || { echo "curl is needed" >&2; exit 1; }

mkdir -p "$work/served" "$work/static"
"$build/bench/tarnex_make_suites" "$work/served" "$count"
cp "$work"/served/*.jar "$work/static/"
"$cli" -q "$work/static"

# Starts a server under /usr/bin/time; sets server_pid (the server) and time_pid.
start_server() {
    local memory=$1
    shift
    /usr/bin/time -f %M -o "$memory" "$@" >"$work/server.out" 2>"$work/server.err" &
    time_pid=$!
    for _ in $(seq 100); do
        server_pid=$(pgrep -P "$time_pid" || true)
        [ -n "$server_pid" ] && break
        sleep 0.05
    done
}
stop_server() {
    kill -TERM "$1"
    wait "$2" || true
}

start_server "$work/serve.kib" "$cli" serve "$work/served"
for _ in $(seq 100); do [ -s "$work/server.out" ] && break; sleep 0.05; done
serve_pid=$server_pid serve_time_pid=$time_pid
serve_url=$(head -1 "$work/server.out")
wait_for "$serve_url"
serve_list "$serve_url" "$work/served" "$work/serve.list"

port=$((20000 + RANDOM % 20000))
start_server "$work/static.kib" python3 -m http.server --bind 127.0.0.1 \
    --directory "$work/static" "$port"
static_pid=$server_pid static_time_pid=$time_pid
static_url="http://127.0.0.1:$port/"
wait_for "$static_url"
: >"$work/static.list"
for name in "${names[@]}"; do
    printf 'url = "%s%s"\noutput = "/dev/null"\n' "$static_url" "${name%%.*}.jad" \
        >>"$work/static.list"
done

serve_runs=(); static_runs=()
for _ in $(seq "$rounds"); do
    serve_runs+=("$(run_clients "$work/serve.list")")
    static_runs+=("$(run_clients "$work/static.list")")
done
stop_server "$static_pid" "$static_time_pid"
stop_server "$serve_pid" "$serve_time_pid"

# /usr/bin/time puts "Command terminated by signal 15" before the figure of a server ended so.
serve_kib=$(tail -1 "$work/serve.kib")
static_kib=$(tail -1 "$work/static.kib")
requests=$((count * clients))
serve=$(fastest "${serve_runs[@]}"); static=$(fastest "${static_runs[@]}")
printf 'suites %d, clients %d, requests a run %d\n' "$count" "$clients" "$requests"
printf 'tarnex-cli serve: %.2f s, %.0f requests/s, peak memory %d KiB\n' \
    "$serve" "$(ratio "$requests" "$serve")" "$serve_kib"
printf 'python3 -m http.server: %.2f s, %.0f requests/s, peak memory %d KiB\n' \
    "$static" "$(ratio "$requests" "$static")" "$static_kib"
printf 'ratio of requests/s, serve/static %.2f\nratio of peak memory, serve/static %.2f\n' \
    "$(ratio "$static" "$serve")" "$(ratio "$serve_kib" "$static_kib")"
