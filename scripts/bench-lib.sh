# Shell helpers the benchmark scripts share; sourced, not run.
# shellcheck shell=bash

# Makes a file of random bytes once (again when its size is wrong).
random_file() { # path bytes
    if [ ! -f "$1" ] || [ "$(stat -c %s "$1")" -ne "$2" ]; then
        echo "making $1 ($2 random bytes)"
        head -c "$2" /dev/urandom >"$1"
    fi
}

ratio() { echo "$1 / $2" | bc -l | xargs printf '%.2f'; }
verdict() { # value op bar
    if [ "$(echo "$1 $2 $3" | bc -l)" = 1 ]; then echo "ok"; else echo "MISSED"; fi
}
median_of() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

# Share of the CPUs other programs kept busy over one second: figures taken
# on a busy machine are low, since the passes read on a second thread.
busy_percent() {
    local a b
    read -r -a a </proc/stat
    sleep 1
    read -r -a b </proc/stat
    local total=0 idle=$((b[4] + b[5] - a[4] - a[5]))
    for i in 1 2 3 4 5 6 7 8; do total=$((total + b[i] - a[i])); done
    echo $((100 - 100 * idle / total))
}

# Drops the page cache; false where that is not allowed.
drop_caches() {
    sync
    { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null
}
