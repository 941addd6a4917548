#!/bin/sh
# Windows Installer benchmark (not a test: it prints, it never fails on a
# figure). The package of 10,000 small files (1-8 KB) that
# bench/native_install.sh builds with wixl, installed and removed under
# wine64 by:
#   engine     the engine's Windows Installer runner, as "Apply Changes"
#              runs a package with the native engine off (package edits,
#              property file, external messages and progress, log)
#   msiexec    msiexec /i and /x of the same package, silent (/qn)
# Both get the same INSTALLDIR. Each figure is the best of RUNS
# whole-process wall times with a warm wineserver; the ratio is the
# engine's time over msiexec's (what the engine adds to the installer).
#
# usage: bench/msi_install.sh [RUNS] [SET]   (after a win64 build; SET is
# "small" (the default) or "large")
set -eu
ROOT=$(cd "$(dirname "$0")/.." && pwd)
RUNS=${1:-2}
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

msiexec_remove="$WINE msiexec /x '$msi' /qn 'INSTALLDIR=$dir' >/dev/null 2>&1; rm -rf '$out'"
engine_remove="$WINE '$BENCH' remove '$engine_msi' '$dir' '$data' >/dev/null 2>&1; rm -rf '$out'"
msiexec=$(best_of "$msiexec_remove" "$WINE" msiexec /i "$msi" /qn "INSTALLDIR=$dir")
sh -c "$msiexec_remove"
engine=$(best_of "$engine_remove" "$WINE" "$BENCH" install "$engine_msi" "$dir" "$data")
installed=$(find "$out" -type f 2>/dev/null | wc -l)
msiexec_install="$WINE msiexec /i '$msi' /qn 'INSTALLDIR=$dir' >/dev/null 2>&1"
engine_install="$WINE '$BENCH' install '$engine_msi' '$dir' '$data' >/dev/null 2>&1"
sh -c "$engine_remove"
msiexec_x=$(best_of "$msiexec_install" "$WINE" msiexec /x "$msi" /qn "INSTALLDIR=$dir")
engine_x=$(best_of "$engine_install" "$WINE" "$BENCH" remove "$engine_msi" "$dir" "$data")
left=$(find "$out" -type f 2>/dev/null | wc -l)

echo "$SET ($(find "$WORK/files" -type f | wc -l) files; the engine's install left $installed):"
echo "  install: engine ${engine}s   msiexec /i ${msiexec}s   engine / msiexec: $(ratio "$engine" "$msiexec")"
echo "  removal: engine ${engine_x}s   msiexec /x ${msiexec_x}s   engine / msiexec: $(ratio "$engine_x" "$msiexec_x")"
echo "  files left after the engine's removal: $left"
