#!/bin/sh
# Windows Installer benchmark (not a test: it prints, it never fails on a
# figure). The package of 10,000 small files (1-8 KB) that
# bench/native_install.sh builds with wixl, installed and removed under
# wine64 by:
#   engine     the engine's Windows Installer runner, as "Apply Changes"
#              runs a package with the native engine off (package edits,
#              property file, external messages and progress, log)
#   msiexec    msiexec /i and /x of the same package, silent (/qn)
# Both get the same INSTALLDIR. The two are alternated RUNS times (an
# engine install, a msiexec install, an engine removal, a msiexec removal,
# each after a sync) with a warm wineserver: on a shared machine a single
# pair's ratio moves by a fifth either way, the median of the pairs' ratios
# tells the engine's own cost (its time over msiexec's) from that noise.
#
# usage: bench/msi_install.sh [RUNS] [SET]   (after a win64 build; RUNS
# defaults to 3; SET is "small" (the default) or "large")
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-3}
SET=${2:-small}
WORK=$ROOT/build/bench/install/$SET
BENCH=$ROOT/build/win64/bench/msi_install_bench.exe
WINE=$ROOT/scripts/wine-run
[ -n "${DISPLAY:-}" ] || exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$0" "$@"
export WINEPREFIX=$ROOT/build/wineprefix WINEDEBUG=-all
DRIVE_C=$WINEPREFIX/drive_c
[ -x "$BENCH" ] || { echo "build the win64 preset first ($BENCH missing)" >&2; exit 1; }
command -v wixl >/dev/null || { echo "wixl missing (Debian package wixl)" >&2; exit 1; }
"$WINE" cmd /c exit 0 >/dev/null 2>&1
/usr/lib/wine/wineserver -p 600 2>/dev/null || true

. "$ROOT/bench/timing.sh"

if [ ! -f "$WORK/package.msi" ]; then
    rm -rf "$WORK" && mkdir -p "$WORK"
    python3 "$ROOT/bench/make_install_bench.py" "$WORK" "$SET"
    (cd "$WORK" && wixl -o package.msi package.wxs 2>/dev/null)
fi
mkdir -p "$DRIVE_C/kfbench/setup"
# The engine edits the package it runs, as it edits its support folder's copy.
cp "$WORK/package.msi" "$DRIVE_C/kfbench/setup/engine.msi"
msi="Z:$(echo "$WORK/package.msi" | tr / '\\\\')"
dir='C:\kfbench\out\'
out=$DRIVE_C/kfbench/out
engine_msi='C:\kfbench\setup\engine.msi'
data='C:\kfbench\setup\data\'

# timed COMMAND...: the wall time of one run after a sync.
timed() {
    sync
    start=$(now)
    "$@" >/dev/null 2>&1
    awk "BEGIN { printf \"%.2f\", $(now) - $start }"
}
median() { echo "$@" | tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
install_ratios= removal_ratios= left=
echo "$SET ($(find "$WORK/files" -type f | wc -l) files), alternated:"
for run in $(seq "$RUNS"); do
    rm -rf "$out"
    engine=$(timed "$WINE" "$BENCH" install "$engine_msi" "$dir" "$data")
    installed=$(find "$out" -type f 2>/dev/null | wc -l)
    engine_x=$(timed "$WINE" "$BENCH" remove "$engine_msi" "$dir" "$data")
    left="$left $(find "$out" -type f 2>/dev/null | wc -l)"
    rm -rf "$out"
    msiexec=$(timed "$WINE" msiexec /i "$msi" /qn "INSTALLDIR=$dir")
    msiexec_x=$(timed "$WINE" msiexec /x "$msi" /qn "INSTALLDIR=$dir")
    install_ratios="$install_ratios $(ratio "$engine" "$msiexec")"
    removal_ratios="$removal_ratios $(ratio "$engine_x" "$msiexec_x")"
    echo "  run $run: install engine ${engine}s msiexec /i ${msiexec}s ($(ratio "$engine" "$msiexec"))" \
         "  removal engine ${engine_x}s msiexec /x ${msiexec_x}s ($(ratio "$engine_x" "$msiexec_x"))" \
         "  the engine installed $installed files"
done
rm -rf "$out"
echo "  engine / msiexec, median of $RUNS: install $(median $install_ratios)   removal $(median $removal_ratios)"
echo "  files left after the engine's removals:$left"
