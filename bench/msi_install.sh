#!/bin/sh
# Windows Installer benchmark (not a test: it prints, it never fails on a
# figure). The package of 10,000 small files (1-8 KB) that
# bench/native_install.sh builds with wixl, installed and removed under
# wine64 by:
#   engine     the engine's Windows Installer runner, as "Apply Changes"
#              runs a package with the native engine off (package edits,
#              property file, external messages and progress, log)
#   msiexec    msiexec /i and /x of the same package, silent (/qn)
# Both get the same INSTALLDIR and install per machine (the package's
# setting; the runner gets "ALLUSERS" as a setup's start gives it to an
# administrator). The two are alternated RUNS times (each installs and
# removes, after a sync each; the engine goes first in odd runs, msiexec in
# even ones) with a warm wineserver: on a shared machine a single pair's
# ratio moves by a fifth either way, the median of the pairs' ratios tells
# the engine's own cost (its time over msiexec's) from that noise.
# Each run's CPU time is printed beside its wall time: its processes' own
# (msiexec's included, which start.exe starts apart) and the Wine server's
# meanwhile.
# TARGET "memory" (the default) installs into a folder on a memory file
# system (/dev/shm, as drive M:); "disk" into the prefix's drive C:. On the
# disk a removal mostly waits for the Wine server's deletions, each of which
# waits for the disk to discard the file's blocks (online discard, shared
# with every other build on the machine): that wait, which neither program
# makes, moved a removal's wall time by a factor of two between runs.
#
# usage: bench/msi_install.sh [RUNS] [SET] [TARGET]   (after a win64 build;
# RUNS defaults to 3; SET is "small" (the default) or "large"; TARGET is
# "memory" (the default) or "disk")
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-3}
SET=${2:-small}
TARGET=${3:-memory}
WORK=$ROOT/build/bench/install/$SET
BENCH=$ROOT/build/win64/bench/msi_install_bench.exe
WINE=$ROOT/scripts/wine-run
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all
DRIVE_C=$WINEPREFIX/drive_c
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
command -v wixl >/dev/null || { echo "wixl missing (Debian package wixl)" >&2; exit 1; }
command -v msiinfo >/dev/null || { echo "msiinfo missing (Debian package msitools)" >&2; exit 1; }
"$WINE" cmd /c exit 0 >/dev/null 2>&1
. "$ROOT/bench/timing.sh"
keep_wineserver 600
# The prefix's server, whose CPU time counts with each run's.
server=$(prefix_wineserver)
server=${server:-0}

if [ ! -f "$WORK/package.msi" ]; then
    rm -rf "$WORK" && mkdir -p "$WORK"
    python3 "$ROOT/bench/make_install_bench.py" "$WORK" "$SET"
    (cd "$WORK" && wixl -o package.msi package.wxs 2>/dev/null)
fi
mkdir -p "$DRIVE_C/kfbench/setup"
# The engine edits the package it runs, as it edits its support folder's copy.
cp "$WORK/package.msi" "$DRIVE_C/kfbench/setup/engine.msi"
msi="Z:$(echo "$WORK/package.msi" | tr / '\\\\')"
# A setup knows its product code; the engine's run is not timed reading it.
code=$(msiinfo export "$WORK/package.msi" Property | awk -F '\t' '$1 == "ProductCode" { print $2 }' | tr -d '\r')
case $TARGET in
disk) dir='C:\kfbench\out\' out=$DRIVE_C/kfbench/out ;;
memory)
    mem=$(mktemp -d /dev/shm/kfbench.XXXXXX)
    trap 'rm -rf "$mem" "$WINEPREFIX/dosdevices/m:"; end_wineserver' EXIT
    ln -sfn "$mem" "$WINEPREFIX/dosdevices/m:"
    dir='M:\out\' out=$mem/out ;;
*) echo "TARGET is memory or disk" >&2; exit 2 ;;
esac
engine_msi='C:\kfbench\setup\engine.msi'
data='C:\kfbench\setup\data\'

# timed COMMAND...: one run after a sync, as "<wall> <cpu>" in seconds
# (the CPU time of its processes and of the Wine server).
timed() {
    sync
    python3 "$ROOT/bench/cpu_run.py" "$server" "$@" 2>/dev/null | awk '{ printf "%s %.2f", $1, $2 + $3 }'
}
wall() { echo "${1% *}"; }
cpu() { echo "${1#* }"; }
# The middle value; for an even count the mean of the two middle ones.
median() {
    echo "$@" | tr ' ' '\n' | sort -n |
        awk '{ v[NR] = $1 } END { m = int((NR + 1) / 2); printf "%.2f\n", NR % 2 ? v[m] : (v[m] + v[m + 1]) / 2 }'
}
count() { find "$out" -type f 2>/dev/null | wc -l; }
# One install and removal by each, as "<wall> <cpu>" each; the number of
# files each installed, and what the engine's removal left.
engine_runs() {
    rm -rf "$out"
    engine=$(timed "$WINE" "$BENCH" install "$engine_msi" "$dir" "$data" "$code")
    installed=$(count)
    engine_x=$(timed "$WINE" "$BENCH" remove "$engine_msi" "$dir" "$data" "$code")
    left="$left $(count)"
}
msiexec_runs() {
    rm -rf "$out"
    msiexec=$(timed "$WINE" msiexec /i "$msi" /qn "INSTALLDIR=$dir")
    msiexec_installed=$(count)
    msiexec_x=$(timed "$WINE" msiexec /x "$msi" /qn "INSTALLDIR=$dir")
}
install_ratios= removal_ratios= install_cpu= removal_cpu= left=
echo "$SET ($(find "$WORK/files" -type f | wc -l) files, target: $TARGET), alternated:"
for run in $(seq "$RUNS"); do
    # Each goes first in every other pair: a pair's second half runs on
    # whatever the first left the machine (the Wine server's state, the
    # disk's queue).
    if [ $((run % 2)) -eq 1 ]; then engine_runs; msiexec_runs; else msiexec_runs; engine_runs; fi
    i=$(ratio "$(wall "$engine")" "$(wall "$msiexec")") x=$(ratio "$(wall "$engine_x")" "$(wall "$msiexec_x")")
    ic=$(ratio "$(cpu "$engine")" "$(cpu "$msiexec")") xc=$(ratio "$(cpu "$engine_x")" "$(cpu "$msiexec_x")")
    install_ratios="$install_ratios $i" removal_ratios="$removal_ratios $x"
    install_cpu="$install_cpu $ic" removal_cpu="$removal_cpu $xc"
    echo "  run $run: install engine $(wall "$engine")s msiexec /i $(wall "$msiexec")s ($i)," \
         "CPU $(cpu "$engine")s, $(cpu "$msiexec")s ($ic)" \
         "  removal engine $(wall "$engine_x")s msiexec /x $(wall "$msiexec_x")s ($x)," \
         "CPU $(cpu "$engine_x")s, $(cpu "$msiexec_x")s ($xc)" \
         "  installed: engine $installed files, msiexec $msiexec_installed"
done
rm -rf "$out"
echo "  engine / msiexec, median of $RUNS: install $(median $install_ratios)   removal $(median $removal_ratios)"
echo "  the same in CPU time:       install $(median $install_cpu)   removal $(median $removal_cpu)"
echo "  files left after the engine's removals:$left"
