# Shared by the bench scripts: a throw-away home for the run, and timing helpers.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD:-$here/build/default}
# On a memory file system when there is one: the ratios are about the programs' work, and a
# disk's journal would add noise of its own. BENCH_TMPDIR picks another place.
work=$(mktemp -d -p "${BENCH_TMPDIR:-$( [ -w /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")}")
trap 'rm -rf "$work"' EXIT
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
export XDG_RUNTIME_DIR=$work/runtime
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

# The wall time of a command, in seconds.
seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# The middle one of three numbers.
median3() { printf '%s\n' "$@" | sort -g | sed -n 2p; }

# The smallest of any number of numbers: on a shared machine noise only ever adds time, so the
# fastest of several runs is the steadiest figure of a program's own cost.
fastest() { printf '%s\n' "$@" | sort -g | head -1; }

# The median of any number of numbers.
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# a / b
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }

# The HTTP benchmarks: servers started, and clients fetching a list of URLs with curl.
# Waits until a server answers at the URL; ends the benchmark when none does.
wait_for() {
    for _ in $(seq 200); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.05
    done
    echo "no server at $1" >&2
    exit 1
}

# Seconds for $clients clients at once to fetch every descriptor of the list; fails when any
# request failed.
run_clients() {
    local list=$1 start end pids=() failed=0
    start=$(date +%s.%N)
    for _ in $(seq "$clients"); do
        curl -s -f --max-time 300 --config "$list" & pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    end=$(date +%s.%N)
    [ "$failed" -eq 0 ] || { echo "a client failed" >&2; exit 1; }
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}

# Writes a curl config into LIST that fetches the descriptor of every suite in FOLDER from the
# tarnex-cli serve at URL, and checks that the first and the last of them are real descriptors;
# leaves the archives' names, in that order, in `names`.
serve_list() {
    local url=$1 folder=$2 list=$3 i
    # The suites are numbered in the folder search's order, which is name order.
    mapfile -t names < <(cd "$folder" && ls | LC_ALL=C sort)
    : >"$list"
    for i in "${!names[@]}"; do
        printf 'url = "%ss/%d/%s"\noutput = "/dev/null"\n' "$url" "$i" "${names[$i]%%.*}.jad" \
            >>"$list"
    done
    local last=$((${#names[@]} - 1))
    curl -s -f "${url}s/0/${names[0]%%.*}.jad" | grep -q '^MIDlet-Jar-Size: '
    curl -s -f "${url}s/$last/${names[$last]%%.*}.jad" | grep -q '^MIDlet-Install-Notify: '
}
