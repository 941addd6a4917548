# Timing helpers that the benchmark scripts source.

now() { date +%s.%N; }

# prefix_wineserver: the process id of the server of WINEPREFIX, empty when
# none runs.
prefix_wineserver() {
    for pid in $(pgrep -x wineserver64); do
        if { tr '\0' '\n' < "/proc/$pid/environ"; } 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX"; then
            echo "$pid"
            return
        fi
    done
}

# keep_wineserver SECONDS: the prefix's server is started to stay SECONDS
# after its last program, so timed runs do not pay for its start. Wine's
# own server (started by a program) ends with its last program, and a
# second server for the prefix cannot start while one runs: wait for it
# to end first. A server kept this way never ends by itself, since the
# prefix's system processes (services, device and RPC hosts) stay with it:
# the benchmark that started it ends it when it exits (end_wineserver), and
# one an interrupted benchmark left (its id in the prefix's
# .bench-wineserver) is reused rather than waited for. The system
# processes, which the first program under a new server starts, are
# started here too: the first timed run would pay for them otherwise. The
# caller sets WINE (scripts/wine-run).
keep_wineserver() {
    record=$WINEPREFIX/.bench-wineserver
    running=$(prefix_wineserver)
    if [ -n "$running" ] && [ "$running" = "$(cat "$record" 2>/dev/null)" ]; then
        started_server=
        return
    fi
    /usr/lib/wine/wineserver -w
    /usr/lib/wine/wineserver64 -p"$1"
    started_server=$(prefix_wineserver)
    echo "$started_server" > "$record"
    trap end_wineserver EXIT
    "$WINE" cmd /c exit 0 >/dev/null 2>&1
}

# end_wineserver: ends the server keep_wineserver started (not one it
# reused), with the prefix's system processes, which end with it.
end_wineserver() {
    [ -n "${started_server:-}" ] || return 0
    kill "$started_server" 2>/dev/null || true
    rm -f "$WINEPREFIX/.bench-wineserver"
    started_server=
}

# time_once CLEAN COMMAND...: the wall time of one run in seconds; CLEAN
# (a shell command) runs before it, untimed, and the disk then writes back
# what it and earlier runs left, so no run pays for another's writes.
time_once() {
    sh -c "$1" >/dev/null
    shift
    sync
    start=$(now)
    "$@" >/dev/null
    awk "BEGIN { printf \"%.3f\", $(now) - $start }"
}

# least A B: the smaller of two times, B alone when A is empty.
least() { awk "BEGIN { print (\"$1\" == \"\" || $2 < ${1:-0}) ? $2 : ${1:-0} }"; }

# best_of CLEAN COMMAND...: the shortest time_once of RUNS runs (default 3).
best_of() {
    best=
    for _ in $(seq "${RUNS:-3}"); do best=$(least "$best" "$(time_once "$@")"); done
    echo "$best"
}

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
