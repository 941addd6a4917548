# Timing helpers that the benchmark scripts source.

now() { date +%s.%N; }

# keep_wineserver SECONDS: the prefix's server is started to stay SECONDS
# after its last program, so timed runs do not pay for its start. Wine's
# own server (started by a program) ends with its last program, and a
# second server for the prefix cannot start while one runs: wait for it
# to end first. The prefix's system processes (services, device and RPC
# hosts), which the first program under a new server starts and which then
# stay with it, are started here too: the first timed run would pay for
# them otherwise. The caller sets WINE (scripts/wine-run).
keep_wineserver() {
    /usr/lib/wine/wineserver -w
    /usr/lib/wine/wineserver64 -p"$1"
    "$WINE" cmd /c exit 0 >/dev/null 2>&1
}

# best_of CLEAN COMMAND...: the shortest wall time of RUNS runs (default 3)
# in seconds; CLEAN (a shell command) runs before each run, untimed, and
# the disk then writes back what it and earlier runs left, so no run pays
# for another's writes.
best_of() {
    clean=$1
    shift
    best=
    for _ in $(seq "${RUNS:-3}"); do
        sh -c "$clean"
        sync
        start=$(now)
        "$@" >/dev/null
        took=$(awk "BEGIN { printf \"%.3f\", $(now) - $start }")
        best=$(awk "BEGIN { print (\"$best\" == \"\" || $took < ${best:-0}) ? $took : ${best:-0} }")
    done
    echo "$best"
}

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
