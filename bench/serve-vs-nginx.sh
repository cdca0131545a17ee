#!/usr/bin/env bash
# tarnex-cli serve against nginx serving the same descriptors as static files. N small MIDlet
# suites (default 600); CLIENTS clients at once (default 50), each fetching every suite's
# descriptor once over a connection of its own (curl, one process a client, keeping its
# connection open where the server lets it). tarnex-cli serve makes each descriptor from its
# archive when it is first asked for (and keeps it while the files stay as they were); nginx
# sends descriptors that tarnex-cli wrote beforehand beside copies of the same archives. nginx
# runs as an ordinary process on a loopback port, from a configuration written into the run's
# temporary folder, with as many workers as processors (serve has as many threads). The servers
# take turns, ROUNDS rounds (default 5); each figure is the median of its rounds, and the ratio
# of requests a second is also given as the median of each round's own ratio, which the load of
# a shared machine, changing from round to round, disturbs less. Peak memory is each server's
# peak resident set as the system kept it (VmHWM), nginx's master and workers added together,
# read before the server ends; and each server's processor time (its own, nginx's master and
# workers added) per 1,000 requests.
# usage: bench/serve-vs-nginx.sh [N] [CLIENTS] [ROUNDS]
set -euo pipefail
source "$(dirname "$0")/common.sh"
count=${1:-600}
clients=${2:-50}
rounds=${3:-5}
cli=$build/src/cli/tarnex-cli
"$here/bench/setup-peers.sh" nginx-light curl

mkdir -p "$work/served" "$work/static" "$work/nginx/logs" "$work/nginx/temp"
"$build/bench/tarnex_make_suites" "$work/served" "$count"
cp "$work"/served/*.jar "$work/static/"
"$cli" -q "$work/static"

# The peak resident memory, in KiB, of the processes given, added.
peak_kib() {
    local total=0 pid hwm
    for pid in "$@"; do
        hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || echo 0)
        total=$((total + ${hwm:-0}))
    done
    echo "$total"
}
# The processor time, in seconds, the processes given have taken so far, added.
cpu_seconds() {
    local ticks=0 pid
    for pid in "$@"; do
        ticks=$((ticks + $(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null || echo 0)))
    done
    ratio "$ticks" "$(getconf CLK_TCK)"
}

"$cli" serve "$work/served" >"$work/serve.out" 2>"$work/serve.err" &
serve_pid=$!
for _ in $(seq 100); do [ -s "$work/serve.out" ] && break; sleep 0.05; done
serve_url=$(head -1 "$work/serve.out")
wait_for "$serve_url"
serve_list "$serve_url" "$work/served" "$work/serve.list"

# nginx as a static server would be set up for this: no access log, files sent with sendfile,
# connections kept open for the client's next request.
port=$((20000 + RANDOM % 20000))
cat >"$work/nginx/nginx.conf" <<EOF
daemon off;
user $(id -un) $(id -gn);
worker_processes auto;
pid $work/nginx/nginx.pid;
error_log $work/nginx/logs/error.log;
events { worker_connections 1024; }
http {
    access_log off;
    sendfile on;
    tcp_nopush on;
    keepalive_requests 100000;
    types { text/vnd.sun.j2me.app-descriptor jad; application/java-archive jar; }
    client_body_temp_path $work/nginx/temp/body;
    proxy_temp_path $work/nginx/temp/proxy;
    fastcgi_temp_path $work/nginx/temp/fastcgi;
    uwsgi_temp_path $work/nginx/temp/uwsgi;
    scgi_temp_path $work/nginx/temp/scgi;
    server {
        listen 127.0.0.1:$port;
        root $work/static;
    }
}
EOF
nginx -e "$work/nginx/logs/error.log" -p "$work/nginx" -c "$work/nginx/nginx.conf" &
nginx_pid=$!
static_url="http://127.0.0.1:$port/"
wait_for "$static_url${names[0]%%.*}.jad"
: >"$work/static.list"
for name in "${names[@]}"; do
    printf 'url = "%s%s"\noutput = "/dev/null"\n' "$static_url" "${name%%.*}.jad" \
        >>"$work/static.list"
done

serve_runs=(); static_runs=(); round_ratios=()
serve_cpu=0; static_cpu=0
for _ in $(seq "$rounds"); do
    before=$(cpu_seconds "$serve_pid")
    serve_runs+=("$(run_clients "$work/serve.list")")
    serve_cpu=$(awk -v a="$serve_cpu" -v b="$before" -v c="$(cpu_seconds "$serve_pid")" \
        'BEGIN { print a + c - b }')
    # shellcheck disable=SC2046
    before=$(cpu_seconds "$nginx_pid" $(pgrep -P "$nginx_pid"))
    static_runs+=("$(run_clients "$work/static.list")")
    # shellcheck disable=SC2046
    static_cpu=$(awk -v a="$static_cpu" -v b="$before" \
        -v c="$(cpu_seconds "$nginx_pid" $(pgrep -P "$nginx_pid"))" 'BEGIN { print a + c - b }')
    round_ratios+=("$(ratio "${static_runs[-1]}" "${serve_runs[-1]}")")
done
serve_kib=$(peak_kib "$serve_pid")
# shellcheck disable=SC2046
static_kib=$(peak_kib "$nginx_pid" $(pgrep -P "$nginx_pid"))
workers=$(pgrep -c -P "$nginx_pid" || true)
kill -TERM "$nginx_pid" "$serve_pid"
wait "$nginx_pid" "$serve_pid" || true

requests=$((count * clients))
serve=$(median "${serve_runs[@]}"); static=$(median "${static_runs[@]}")
printf 'suites %d, clients %d, requests a run %d, rounds %d, nginx workers %d\n' \
    "$count" "$clients" "$requests" "$rounds" "$workers"
printf 'tarnex-cli serve: %.2f s, %.0f requests/s, peak memory %d KiB (runs: %s)\n' \
    "$serve" "$(ratio "$requests" "$serve")" "$serve_kib" "${serve_runs[*]}"
printf 'nginx: %.2f s, %.0f requests/s, peak memory %d KiB (runs: %s)\n' \
    "$static" "$(ratio "$requests" "$static")" "$static_kib" "${static_runs[*]}"
printf 'processor time per 1000 requests: serve %.3f s, nginx %.3f s\n' \
    "$(ratio "$serve_cpu" "$((requests * rounds / 1000))")" \
    "$(ratio "$static_cpu" "$((requests * rounds / 1000))")"
printf 'ratio of requests/s, serve/nginx %.2f (median of the rounds'"'"' own ratios %.2f)\n' \
    "$(ratio "$static" "$serve")" "$(median "${round_ratios[@]}")"
printf 'ratio of peak memory, serve/nginx %.2f\n' "$(ratio "$serve_kib" "$static_kib")"
